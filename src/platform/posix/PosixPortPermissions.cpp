#include "platform/posix/PosixPortPermissions.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/EnvironmentPaths.h"

namespace velunor {

namespace {

constexpr unsigned kGroupReadWrite = 0060;
constexpr unsigned kOwnerReadWrite = 0600;

std::string GroupName(gid_t id) {
  if (const struct group* entry = getgrgid(id)) return entry->gr_name;
  return std::to_string(id);
}

std::string UserNameOf(uid_t id) {
  if (const passwd* entry = getpwuid(id)) return entry->pw_name;
  return std::to_string(id);
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string ModeText(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode & 07777u);
  return text;
}

}  // namespace

bool ReadPortPermissions(const std::string& device, PortPermissions& permissions) {
  struct stat node {};
  if (device.empty() || stat(device.c_str(), &node) != 0) return false;
  permissions.device = device;
  permissions.ownerId = node.st_uid;
  permissions.groupId = node.st_gid;
  permissions.owner = UserNameOf(node.st_uid);
  permissions.group = GroupName(node.st_gid);
  permissions.mode = node.st_mode & 0777u;
  permissions.userId = getuid();
  const passwd* me = getpwuid(getuid());
  permissions.user = me != nullptr ? me->pw_name : EnvironmentValue("USER");
  permissions.loginGroups.clear();
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> ids(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count > 0 && getgroups(count, ids.data()) == count) {
    for (gid_t id : ids) permissions.loginGroups.push_back(GroupName(id));
  }
  if (!Holds(permissions.loginGroups, GroupName(getgid()))) permissions.loginGroups.insert(permissions.loginGroups.begin(), GroupName(getgid()));
  permissions.listedGroups.clear();
  if (me != nullptr) {
    int listed = 0;
    getgrouplist(me->pw_name, me->pw_gid, nullptr, &listed);
    std::vector<gid_t> all(static_cast<std::size_t>(std::max(listed, 0)));
    if (listed > 0 && getgrouplist(me->pw_name, me->pw_gid, all.data(), &listed) >= 0) {
      for (gid_t id : all) permissions.listedGroups.push_back(GroupName(id));
    }
  }
  return true;
}

std::string PermissionAdvice(const PortPermissions& p) {
  const std::string user = p.user.empty() ? std::string("this user") : p.user;
  std::string text = p.device + " is " + p.owner + ":" + p.group + ", mode " + ModeText(p.mode) + "; " + user +
                     (p.loginGroups.empty() ? " is in no group" : " is in the groups " + Joined(p.loginGroups));
  const bool groupMayOpen = (p.mode & kGroupReadWrite) == kGroupReadWrite && p.groupId != 0;
  if (groupMayOpen && Holds(p.loginGroups, p.group)) {
    return text + "; the group " + p.group +
           " may open it, so something else refuses it (an access list, a security module): ask the "
           "administrator";
  }
  if (groupMayOpen && Holds(p.listedGroups, p.group)) {
    return text + "; " + user + " was added to the group " + p.group +
           " after logging in: log in again";
  }
  if (groupMayOpen) {
    return text + "; add yourself to the group " + p.group + ": sudo usermod -aG " + p.group + " " + user +
           ", then log in again";
  }
  if (p.userId == p.ownerId && (p.mode & kOwnerReadWrite) != kOwnerReadWrite) {
    return text + "; its owner may not read and write it: chmod u+rw " + p.device;
  }
  return text + "; no group may open it, only its owner " + p.owner +
         ": have the administrator give it to a group (a udev rule with GROUP=\"dialout\", "
         "MODE=\"0660\"), then add yourself to that group";
}

}  // namespace velunor
