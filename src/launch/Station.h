// src/launch/Station.h
//
// A Station is a production bench: one update per port, all at once, each a Run of its own
// (launch/Run.h) on a thread of its own with its own session, port, log file, report and
// runs.jsonl line. The questions that are the same for the whole batch (the operator, the
// configuration pages, the parameter editor, customer and comment, the COD file) are answered
// once, in StationSetup, before Start; every unit takes its answers from there and is asked
// nothing that can be known beforehand. In production mode with a serial source each unit
// takes the next free number of the ledger (launch/SerialLedger.h) as the answer of its serial
// number dialog. A question only one unit can answer (a box with more than one button that
// the batch answers do not settle, "Abort programming?") goes to the observer for that unit,
// named by its port, while the others go on.
//
// Isolation: the units share nothing mutable but the ledger (locked) and the observer.
//
// Threading contract of the observer: UnitChanged and Ask are called on the unit's own thread
// (several units may call at the same time; calls for one unit never overlap); Finished is
// called once, on the thread that runs Wait (or the destructor), after every unit has ended.
// Ask must not block for the answer: it returns at once and the front end calls the answer
// function once, from any thread, when the operator has answered; the unit waits for it. A
// unit whose question is never answered takes the box's safe answer when the station stops.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Desktop.h"
#include "core/Platform.h"
#include "core/StopRequest.h"
#include "launch/Run.h"

namespace velunor {

struct Session;

// The answers of the whole batch, asked once before the units start.
struct StationAnswers {
  std::string operatorName;                              // production: the operator page
  std::optional<std::vector<std::string>> configPages;   // per page: digits, "none" or ""
  std::vector<std::pair<std::string, std::string>> params;   // row (number or name), value
  std::optional<std::string> customer;                   // production: the serial dialog's
  std::optional<std::string> comment;
  std::string codFile;   // the program file; empty: the wizard's own choice (autostart file)
  bool yes = false;      // every box that asks whether to go on takes its go-on answer
};

// What a test puts into a unit's RunSetup before its Run opens: the simulated line and
// virtual clock of the unit's port (RunSetup::line), its platform facts and settings store.
using StationUnitLine = std::function<void(const std::string& port, RunSetup& unit)>;

struct StationSetup {
  std::vector<std::string> ports;   // local devices or network ports, any number
  // Every unit's run options. A unit always logs to a file of its own, and verifies its
  // write: a unit is done only when its PLC holds what was sent.
  RunOptions options;
  StationAnswers answers;
  // Production: "2345-2360" or the path of a file with one number a line; empty: the serial
  // number dialog keeps what the PLC or the file gives.
  std::string serials;
  // The folder of the ledger, the summary files and every unit's log, report and record;
  // this machine's root folder when empty.
  std::string rootFolder;
  // The program's stop request (signals), kept by the caller for longer than the station.
  const StopRequest* stop = nullptr;
  // A unit's line; this machine's clock and ports when empty.
  StationUnitLine unitLine;
  // The time of the summary's name; this machine's clock when empty.
  std::function<UtcTime()> utcNow;
};

// The RunSetup of the unit on `port`, logging to `logFileName` and stopped by `stop`: the one
// place where a unit's run options are set.
RunSetup UnitRunSetup(const StationSetup& setup, const std::string& port,
                      const std::string& logFileName, const StopRequest& stop);

// The log file of a unit's port: "updater-" and the port's last path part ("updater-ttyUSB0.log").
std::string UnitLogFileName(const std::string& port);
// The log files of a station's ports, in their order, never two alike: where two ports end
// in the same path part, the whole name tells them apart ("updater-dev-a-link.log"), and
// a port given twice counts on ("updater-ttyUSB0-2.log").
std::vector<std::string> UnitLogFileNames(const std::vector<std::string>& ports);

enum class UnitPhase { Waiting, Running, Asking, Done };

struct StationUnitView {
  std::string port;
  std::string stableName;      // the port's stable name where the system knows one
  UnitPhase phase = UnitPhase::Waiting;
  std::string state;           // the unit's status line or last step
  int progress = 0;
  int progressMax = 400;
  // The serial number the unit was given from the ledger (with one), else the one the PLC
  // reported; empty while none (a unit that got no number has none).
  std::string serial;
  std::string outcome;         // the run record's outcome word once done
  std::string reason;          // why it did not succeed, once done; empty when it did
  std::string operatorName;    // production: the batch's operator
  std::string codFile;         // the program file the unit loaded
  bool succeeded = false;
  std::uint32_t durationMs = 0;
  int attempts = 0;            // program writes sent
  std::string reportPath;      // the unit's own report; never the preview other units write over
  std::string logPath;
};

struct StationSummary {
  std::vector<StationUnitView> units;   // in the order of the ports
  bool allSucceeded = false;
  std::string htmlPath;                 // station-<UTC time>[-N].html in the root folder
  std::string csvPath;
  std::string writeProblem;             // why a summary file could not be written
};

// The answer to a unit's question: call once with an MbResult.
using StationAnswer = std::function<void(int result)>;

class StationObserver {
 public:
  virtual ~StationObserver() = default;
  virtual void UnitChanged(const StationUnitView& unit) = 0;
  virtual void Ask(const std::string& port, const MessageBoxRequest& request,
                   StationAnswer answer) = 0;
  virtual void Finished(const StationSummary& summary) = 0;
};

class Station {
 public:
  Station(StationSetup setup, StationObserver& observer);
  ~Station();   // Stop, then Wait
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Opens the serial ledger (production with serials) and starts every unit's thread; false
  // with `error` when the serial source or the ledger cannot be used (nothing started).
  bool Start(std::string& error);
  // Every unit stops at its next safe point (as a signal does); open questions take their
  // safe answer. Any thread, any number of times.
  void Stop();
  // Until every unit has ended; then the summary (written once) and Finished.
  const StationSummary& Wait();

  std::vector<StationUnitView> Units() const;   // a snapshot, in the order of the ports

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velunor
