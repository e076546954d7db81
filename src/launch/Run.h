// src/launch/Run.h
//
// A Run is one instrument's run of the updater assembled on this machine: the real clock,
// the serial ports (recorded into a capture file when one is named), the settings store and
// the file store, the Session over them with the application's dialogs attached and the
// run's options (core/RunOptions.h), completed with the stored choices, as its state's. Close, or the destructor, ends it in one place:
// the port released, a run begun and never finished recorded as not complete, the log file
// closed. A front end attaches its desktop to session() and drives the wizard; its desktop
// must stay attached until Close or be detached first. Given a stop request (the program's
// signals), the Run's clock and ports are cut by it at the line's next safe point
// (launch/InterruptibleLine.h) and the session reads it, so the run ends within moments and
// its record says "interrupted".
//
// Nothing here is process-wide: a station, or a test, builds one Run per instrument, each
// with its own platform facts (root and program folders) and settings store, and drives them
// side by side on threads of their own. A test gives its Run a simulated line and a virtual
// clock in place of this machine's (RunSetup::line); everything else is the Run's own. This layer lies above app and platform because app
// may not know the platform; the programs and their tests use it, nothing below does.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/CommonOptions.h"
#include "app/PumpingWaits.h"
#include "core/Clock.h"
#include "core/Platform.h"
#include "core/RunOptions.h"
#include "core/SerialPort.h"
#include "core/SettingsStore.h"
#include "core/StopRequest.h"

namespace velunor {

struct Session;

// The clock and the ports a Run speaks through in place of this machine's: a simulated PLC
// on a virtual clock. Kept by the caller for longer than the Run; the Run's stop, pumping,
// capture and wrapping go around them as around its own.
struct RunLine {
  Clock* clock = nullptr;
  PortOpener* ports = nullptr;
};

struct RunSetup {
  // The run's options as the command line or the station gave them; the repeat is on only
  // when the stored choice has it on too, the verify and the skip when either asks for them
  // (app/OptionsDialog.h).
  RunOptions options;
  std::string capturePath;   // record the line into this file; empty: no capture
  std::string logFileName;         // the log file in the root folder; empty: updater.log
  bool echoLog = false;            // every log line on standard error as it is made (-v)
  // This machine's facts and settings store (the settings file or the registry) unless given.
  std::optional<Platform> platform;
  std::unique_ptr<SettingsStore> settings;
  // Called in every wait of the session's clock and ports (a desktop runs its event queue).
  Pump pump;
  // The outermost port opener, put around the Run's own by the caller, who keeps it for
  // longer than the Run (the terminal notes each refused open this way).
  std::function<PortOpener&(PortOpener& ports)> wrapPorts;
  // The request that ends the run at the line's next safe point (the program's signals),
  // kept by the caller for longer than the Run; none when null.
  const StopRequest* stop = nullptr;
  // This machine's clock and ports when empty.
  RunLine line;
};

// The setup a command line asks for: its run options as they are, -v's echo, and the capture
// by the rule of CapturePath with $VELUNOR_CAPTURE.
RunSetup SetupFromOptions(const CommonOptions& options);

class Run {
 public:
  // The Run, or null with `captureError` saying why the capture file could not be made; a
  // run that cannot record its line as asked does not touch the line.
  static std::unique_ptr<Run> Open(RunSetup setup, std::string& captureError);

  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Session& session() { return *session_; }

  // Ends the run (see above); the session's state stays readable. Once only; later calls
  // do nothing.
  void Close();

 private:
  struct Parts;
  explicit Run(std::unique_ptr<Parts> parts);

  std::unique_ptr<Parts> parts_;
  Session* session_ = nullptr;
  bool closed_ = false;
};

}  // namespace velunor
