// tests/support/TestSession.h
//
// Everything a core test needs in one object: a virtual clock (starting at 5000 ms), an
// in-memory settings store, a port opener the test fills in, a fresh root folder and
// program folder on disk, the real file store behind a FailingFileStore (so a test can fill
// the disk), a fixed UTC time (5.3.2005 09:07), a scripted desktop and the application's
// dialogs attached, and the Session built from them. Tests reach the state as `t.state()`.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "FailingFileStore.h"
#include "OpenThrough.h"
#include "ScriptedDesktop.h"
#include "sim/SimClock.h"
#include "TempDir.h"
#include "app/WizardDialogs.h"
#include "core/Session.h"
#include "core/SettingsStore.h"
#include "platform/NativePlatform.h"

namespace velunor::test {

// Opens names through a function the test sets; by default every open fails. The function
// gives a port, its text then the port's note, or nothing, its text then the refusal.
class FunctionPortOpener : public PortOpener {
 public:
  Opened<SerialPort> Open(const std::string& name) override {
    if (!open) return Opened<SerialPort>::Refused("not found or unplugged");
    std::string text;
    std::unique_ptr<SerialPort> port = open(name, text);
    if (!port) return Opened<SerialPort>::Refused(text);
    return Opened<SerialPort>::Done(std::move(port), text);
  }
  std::vector<std::string> CandidatePorts() override { return candidates; }

  std::function<std::unique_ptr<SerialPort>(const std::string&, std::string&)> open;
  std::vector<std::string> candidates;
};

struct TestSession {
  TestSession();

  SessionState& state() { return session.state; }
  std::string RootFile(const std::string& name) const { return root.File(name); }
  std::string ProgramFile(const std::string& name) const { return programDir.File(name); }

  SimClock clock{5000};
  MemorySettingsStore settings;
  FunctionPortOpener ports;
  TempDir root;
  TempDir programDir;   // the program runs as programDir/velunor-updater
  ScriptedDesktop desktop;
  NativeFileStore nativeFiles;
  FailingFileStore files{nativeFiles};   // the real files; a test may fill the disk
  Session session;
  WizardDialogs dialogs{session};
};

}  // namespace velunor::test
