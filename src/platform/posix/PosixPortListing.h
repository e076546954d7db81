// src/platform/posix/PosixPortListing.h
//
// What the port page may know of a serial device without opening it: whether this user may
// open it and no other program holds it (the device node's mode, the UUCP lock files, the
// flock table), its stable names under /dev/serial/ and, for a USB adapter, the ids sysfs
// reports. Opening a port raises DTR and RTS, and closing it drops them, which disturbs
// whatever is attached; nothing here opens a device or changes a line setting.
#pragma once

#include <string>

namespace velunor {

struct PosixPortConfig;

enum class PortAccess {
  Free,           // a terminal device this user may read and write, held by no one
  Missing,        // no such name
  NotADevice,     // a regular file, a folder, a fifo
  NoPermission,   // the device's mode refuses this user
  Busy,           // a live process holds a lock file or an flock on it
};

PortAccess JudgePortAccess(const std::string& name, const PosixPortConfig& config);

// A lock file LCK..NAME in `lockFolder` of a live process other than this one, for the name
// or for the device behind it.
bool LockedByAnother(const std::string& lockFolder, const std::string& name);

// Why this user may not open the device and what would let it in
// (platform/posix/PosixPortPermissions.h).
std::string GroupHint(const std::string& name);

// "by-id /dev/serial/by-id/usb-..., by-path /dev/serial/by-path/..., USB 0403:6001 serial
// A1B2C3 (FTDI FT232R USB UART)"; the parts that are known, empty when none is.
std::string PortDescription(const std::string& name, const PosixPortConfig& config);

}  // namespace velunor
