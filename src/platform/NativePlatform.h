// src/platform/NativePlatform.h
//
// The platform of this build under one set of names, for the programs and tests that run
// on POSIX and on Windows alike: the clock, the port opener, the file store, the facts of
// the machine and the settings store (the settings file on POSIX, the registry on
// Windows). CMake builds one of the two platform layers; this header only names it.
#pragma once

#include <memory>

#include "core/SettingsStore.h"

#ifdef _WIN32
#include "platform/win32/RegistrySettings.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32SerialPort.h"
#else
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixPlatform.h"
#include "platform/posix/PosixSerialPort.h"
#include "platform/SettingsFile.h"
#endif

namespace velunor {

#ifdef _WIN32
using NativeClock = Win32Clock;
using NativePortOpener = Win32PortOpener;
using NativeFileStore = Win32FileStore;
inline Platform NativePlatform() { return Win32Platform(); }
inline Language NativeSystemLanguage() { return Win32SystemLanguage(); }
inline std::unique_ptr<SettingsStore> NativeSettingsStore() {
  return std::make_unique<RegistrySettings>();
}
#else
using NativeClock = PosixClock;
using NativePortOpener = PosixPortOpener;
using NativeFileStore = PosixFileStore;
inline Platform NativePlatform() { return PosixPlatform(); }
inline Language NativeSystemLanguage() { return PosixSystemLanguage(); }
inline std::unique_ptr<SettingsStore> NativeSettingsStore() {
  return std::make_unique<SettingsFile>(DefaultSettingsPath());
}
#endif

}  // namespace velunor
