// src/app/Session.h
//
// A Session is one run of the updater: its SessionState and the outside world it reaches,
// each behind an interface (clock, settings store, port opener, platform facts, desktop).
// Every routine of the core takes the Session it works on; nothing is process-global, so a
// test builds a Session of its own from a virtual clock, a simulated PLC and a scripted
// desktop. The desktop may be attached later; until then display updates have no effect.
#pragma once

#include "app/Desktop.h"
#include "app/SessionState.h"
#include "app/SettingsStore.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "plc/SerialPort.h"

namespace velunor {

struct Session {
  Session(Clock& clock, SettingsStore& settings, PortOpener& ports, Platform platform);

  SessionState state;
  Clock& clock;
  SettingsStore& settings;
  PortOpener& ports;
  Platform platform;
  Desktop* desktop = nullptr;

  // Path of a file in the system root folder ("updater.log", "data.upd").
  std::string RootFile(const std::string& name) const { return platform.rootFolder + name; }
};

}  // namespace velunor
