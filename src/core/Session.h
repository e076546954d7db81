// src/core/Session.h
//
// A Session is one run of the updater: its SessionState and the outside world it reaches,
// each behind an interface (clock, settings store, port opener, file store, platform facts,
// desktop, dialog procedures). Every routine of the core takes the Session it works on;
// nothing is process-global, so a test builds a Session of its own from a virtual clock, a
// simulated PLC and a scripted desktop.
//
// The session always has a desktop and a dialog factory. Until a front end attaches its
// own, a HeadlessDesktop answers every question with its safe choice and the dialogs are
// made already cancelled, so no caller ever checks for a missing one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/Clock.h"
#include "core/Desktop.h"
#include "core/DialogFactory.h"
#include "core/FileStore.h"
#include "core/HeadlessDesktop.h"
#include "core/Platform.h"
#include "core/SerialPort.h"
#include "core/SessionState.h"
#include "core/SettingsStore.h"
#include "core/StopRequest.h"

namespace velunor {

struct Session {
  Session(Clock& clock, SettingsStore& settings, PortOpener& ports, FileStore& files,
          Platform platform);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  SessionState state;
  Clock& clock;
  SettingsStore& settings;
  PortOpener& ports;
  FileStore& files;
  Platform platform;
  // Shown every log line as it is made, whether or not the log file is written (a program's
  // --verbose); empty: nobody watches.
  std::function<void(const std::string& line)> logWatcher;
  // Asked just before the first byte of a program image goes to the PLC, with the PLC
  // stopped: whoever must note that a program carrying this serial number went out (a
  // bench's serial ledger) does so here, on the disk, and says false with why when it cannot;
  // then nothing is sent. Empty: nobody asks.
  std::function<bool(std::string& problem)> beforeProgramSent;

  Desktop& desktop() { return *desktop_; }
  // The front end's desktop from now on; it must outlive the session or be detached.
  void AttachDesktop(Desktop& desktop) { desktop_ = &desktop; }
  // Back to the headless desktop (a front end that goes away first).
  void DetachDesktop() { desktop_ = &headless_; }

  DialogFactory& dialogs() { return *dialogs_; }
  void AttachDialogs(DialogFactory& dialogs) { dialogs_ = &dialogs; }

  // The request to end the run from outside (core/StopRequest.h); it must outlive the
  // session. Until one is attached, none ever comes.
  const StopRequest& stopRequest() const { return *stopRequest_; }
  void AttachStopRequest(const StopRequest& request) { stopRequest_ = &request; }
  bool Interrupted() const { return stopRequest_->Signal() != 0; }

  // Path of a file in the system root folder ("updater.log", "data.upd").
  std::string RootFile(const std::string& name) const { return platform.rootFolder + name; }

 private:
  HeadlessDesktop headless_;
  CancelledDialogs noDialogs_;
  NoStopRequest noStopRequest_;
  Desktop* desktop_ = &headless_;
  DialogFactory* dialogs_ = &noDialogs_;
  const StopRequest* stopRequest_ = &noStopRequest_;
};

// Makes the dialog of that template with the session's factory and runs it on the
// session's desktop; the dialog's result.
int RunDialog(Session& session, int templateId);

}  // namespace velunor
