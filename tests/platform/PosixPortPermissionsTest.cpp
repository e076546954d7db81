// The advice a refused serial device gets, for each cause: joining a group is advised only
// where that group may read and write the device, as on a machine where the user is in
// dialout already and the device is root's alone.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/PosixPortPermissions.h"

namespace velunor {
namespace {

PortPermissions Device(const char* owner, const char* group, unsigned groupId, unsigned mode) {
  PortPermissions p;
  p.device = "/dev/ttyS0";
  p.owner = owner;
  p.ownerId = std::string(owner) == "root" ? 0 : 1000;
  p.group = group;
  p.groupId = groupId;
  p.mode = mode;
  p.user = "alice";
  p.userId = 1001;
  p.loginGroups = {"alice", "dialout"};
  p.listedGroups = {"alice", "dialout"};
  return p;
}

TEST(PortPermissions, AdviceFitsTheCause) {
  struct Case {
    const char* name;
    PortPermissions permissions;
    std::string advice;   // what follows the device's and the user's description
  };
  PortPermissions notInGroup = Device("root", "uucp", 14, 0660);
  PortPermissions addedLater = Device("root", "uucp", 14, 0660);
  addedLater.listedGroups.push_back("uucp");
  PortPermissions ownNoBits = Device("alice", "alice", 1001, 0000);
  ownNoBits.userId = 1000;
  const Case cases[] = {
      {"root's alone, the user in dialout", Device("root", "root", 0, 0600),
       "no group may open it, only its owner root: have the administrator give it to a group (a udev "
       "rule with GROUP=\"dialout\", MODE=\"0660\"), then add yourself to that group"},
      {"the group root, though group-writable", Device("root", "root", 0, 0660),
       "no group may open it, only its owner root: have the administrator give it to a group (a udev "
       "rule with GROUP=\"dialout\", MODE=\"0660\"), then add yourself to that group"},
      {"a group that may only read", Device("root", "uucp", 14, 0640),
       "no group may open it, only its owner root: have the administrator give it to a group (a udev "
       "rule with GROUP=\"dialout\", MODE=\"0660\"), then add yourself to that group"},
      {"a group the user is not in", notInGroup,
       "add yourself to the group uucp: sudo usermod -aG uucp alice, then log in again"},
      {"added to the group after logging in", addedLater,
       "alice was added to the group uucp after logging in: log in again"},
      {"in the group that may open it", Device("root", "dialout", 20, 0660),
       "the group dialout may open it, so something else refuses it (an access list, a security "
       "module): ask the administrator"},
      {"the user's own device without its bits", ownNoBits,
       "its owner may not read and write it: chmod u+rw /dev/ttyS0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = PermissionAdvice(c.permissions);
    const std::string head = "/dev/ttyS0 is " + c.permissions.owner + ":" + c.permissions.group + ", mode ";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("; alice is in the groups alice, dialout; "), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), c.advice.size())), c.advice) << text;
  }
  EXPECT_NE(PermissionAdvice(Device("root", "root", 0, 0600)).find("is root:root, mode 0600; "), std::string::npos);
}

}  // namespace
}  // namespace velunor
