// src/platform/posix/PosixPortPermissions.h
//
// Why this user may not open a serial device, and the advice that fits the cause: the
// device's owner, group and mode and the user's groups are named, and "add yourself to the
// group G" is given only where G may read and write the device, so that joining it would let
// the user in. A user the group database lists in G whose login does not carry G yet is told
// to log in again; a device no group may open (root:root, 0600) needs its owner or a rule
// that gives it to a group. Judging is plain data, so every case is tested without a device.
#pragma once

#include <string>
#include <vector>

namespace velunor {

struct PortPermissions {
  std::string device;
  std::string owner;                        // the owner's name, or its number
  std::string group;                        // the group's name, or its number
  unsigned ownerId = 0;
  unsigned groupId = 0;
  unsigned mode = 0;                        // permission bits, 0777 at most
  std::string user;
  unsigned userId = 0;
  std::vector<std::string> loginGroups;     // the groups this process runs with
  std::vector<std::string> listedGroups;    // the user's groups in the group database
};

// The device as the system has it now; nothing when it cannot be looked at.
bool ReadPortPermissions(const std::string& device, PortPermissions& permissions);

// "/dev/ttyS0 is root:root, mode 0600; alice is in the groups alice, dialout; no group may
// open it: ..."
std::string PermissionAdvice(const PortPermissions& permissions);

}  // namespace velunor
