// src/launch/Run.h
//
// A Run is one instrument's run of the updater assembled on this machine: the real clock,
// the serial ports (recorded into a capture file when one is named), the settings store and
// the file store, the Session over them with the application's dialogs attached and the
// command line's options set in its state. Close, or the destructor, ends it in one place:
// the port released, a run begun and never finished recorded as not complete, the log file
// closed. A front end attaches its desktop to session() and drives the wizard; its desktop
// must stay attached until Close or be detached first. Given a stop request (the program's
// signals), the Run's clock and ports are cut by it at the line's next safe point
// (launch/InterruptibleLine.h) and the session reads it, so the run ends within moments and
// its record says "interrupted".
//
// Nothing here is process-wide: a station, or a test, builds one Run per instrument, each
// with its own platform facts (root and program folders) and settings store, and drives them
// side by side on threads of their own. This layer lies above app and platform because app
// may not know the platform; the programs and their tests use it, nothing below does.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/CommonOptions.h"
#include "app/PumpingWaits.h"
#include "core/Platform.h"
#include "core/SerialPort.h"
#include "core/SettingsStore.h"
#include "core/StopRequest.h"

namespace velunor {

struct Session;

struct RunSetup {
  std::string capturePath;   // record the line into this file; empty: no capture
  bool logToFile = false;
  std::string logFileName;         // the log file in the root folder; empty: updater.log
  bool productionMode = false;
  bool assignSerial = false;
  bool overwriteSettings = true;   // false: carry-over mode
  bool echoLog = false;            // every log line on standard error as it is made (-v)
  bool noRetry = false;            // the single pass, whatever the stored setting says
  int writeAttempts = 0;           // program writes at most; 0: as the stored setting says
  // The verify after write and the skip of an identical program, on for this run whatever
  // the stored settings say (off: as the settings say).
  bool verifyAfter = false;
  bool skipIdentical = false;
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
};

// The setup a command line asks for: its options, and the capture by the rule of
// CapturePath with $VELUNOR_CAPTURE.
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
