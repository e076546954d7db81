#include "platform/posix/PosixPortListing.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/EnvironmentPaths.h"
#include "platform/posix/PosixPortPermissions.h"
#include "platform/posix/PosixSerialPort.h"

namespace velunor {

namespace {

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The process holding a UUCP lock file (ASCII or binary pid), 0 when none is readable.
pid_t LockHolder(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (content.size() == sizeof(int) && !std::isdigit(static_cast<unsigned char>(content[0])) &&
      content[0] != ' ') {
    int pid = 0;
    std::memcpy(&pid, content.data(), sizeof pid);
    return pid;
  }
  const long pid = std::strtol(content.c_str(), nullptr, 10);
  return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// An flock on the device node in the kernel's lock table ("1: FLOCK ADVISORY WRITE 4711
// 00:19:5 0 EOF": the file's device as hexadecimal major:minor, then its inode) by a live
// process, this one included: an open here would be refused as well.
bool FlockedByAnyone(const std::string& locksFile, const struct stat& node) {
  std::ifstream in(locksFile);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    std::size_t k = 1;
    if (k < word.size() && word[k] == "->") continue;   // a waiter, not a holder
    if (word.size() < k + 5 || word[k] != "FLOCK") continue;
    const pid_t pid = static_cast<pid_t>(std::strtol(word[k + 3].c_str(), nullptr, 10));
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(word[k + 4].c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (major == ::major(node.st_dev) && minor == ::minor(node.st_dev) && inode == node.st_ino &&
        pid > 0 && Alive(pid)) {
      return true;
    }
  }
  return false;
}

// A character device the kernel lists under another class than tty (/dev/null is "mem")
// is no serial port. Pseudo-terminals are not listed there at all and count as terminals.
bool TerminalDevice(const struct stat& node, const std::string& sysCharFolder) {
  const std::string entry = WithTrailingSlash(sysCharFolder) + std::to_string(::major(node.st_rdev)) +
                            ":" + std::to_string(::minor(node.st_rdev));
  struct stat info {};
  if (stat(entry.c_str(), &info) != 0) return true;
  return BaseName(Resolved(entry + "/subsystem")) == "tty";
}

std::string UserName() {
  if (const passwd* entry = getpwuid(getuid())) return entry->pw_name;
  const std::string user = EnvironmentValue("USER");
  return user.empty() ? std::string("$USER") : user;
}

// The nearest folder at or above `folder` that describes a USB device (it has idVendor),
// looked for a few levels up: a tty's device is the adapter's interface or a port below it.
std::string UsbDeviceFolder(std::string folder) {
  for (int level = 0; level < 4 && folder.size() > 1; ++level) {
    struct stat info {};
    if (stat((folder + "/idVendor").c_str(), &info) == 0) return folder;
    folder = folder.substr(0, folder.find_last_of('/'));
  }
  return {};
}

// The links in /dev/serial/KIND/ that lead to the same device as `name`.
std::vector<std::string> StableNames(const std::string& folder, const std::string& device) {
  std::vector<std::string> links;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      const std::string link = folder + entry->d_name;
      if (Resolved(link) == device) links.push_back(link);
    }
    closedir(dir);
  }
  std::sort(links.begin(), links.end());
  return links;
}

}  // namespace

bool LockedByAnother(const std::string& lockFolder, const std::string& name) {
  std::vector<std::string> bases = {BaseName(name)};
  const std::string resolved = Resolved(name);
  if (!resolved.empty() && BaseName(resolved) != bases[0]) bases.push_back(BaseName(resolved));
  for (const std::string& base : bases) {
    const pid_t pid = LockHolder(WithTrailingSlash(lockFolder) + "LCK.." + base);
    if (pid > 0 && pid != getpid() && Alive(pid)) return true;
  }
  return false;
}

PortAccess JudgePortAccess(const std::string& name, const PosixPortConfig& config) {
  struct stat node {};
  if (stat(name.c_str(), &node) != 0) return PortAccess::Missing;
  if (!S_ISCHR(node.st_mode) || !TerminalDevice(node, config.sysCharFolder)) return PortAccess::NotADevice;
  if (access(name.c_str(), R_OK | W_OK) != 0) {
    return errno == EACCES || errno == EPERM ? PortAccess::NoPermission : PortAccess::Missing;
  }
  if (LockedByAnother(config.lockFolder, name) || FlockedByAnyone(config.locksFile, node)) {
    return PortAccess::Busy;
  }
  return PortAccess::Free;
}

std::string GroupHint(const std::string& name) {
  PortPermissions permissions;
  if (ReadPortPermissions(name, permissions)) return PermissionAdvice(permissions);
  return "the device's owner, group and mode refuse " + UserName() + " (ls -l shows them)";
}

std::string PortDescription(const std::string& name, const PosixPortConfig& config) {
  std::vector<std::string> parts;
  const std::string device = Resolved(name);
  if (!device.empty()) {
    for (const char* kind : {"by-id", "by-path"}) {
      for (const std::string& link :
           StableNames(WithTrailingSlash(config.serialLinksFolder) + kind + "/", device)) {
        parts.push_back(std::string(kind) + " " + link);
      }
    }
  }
  const std::string usb =
      UsbDeviceFolder(Resolved(WithTrailingSlash(config.sysTtyFolder) + BaseName(device.empty() ? name : device) + "/device"));
  if (!usb.empty()) {
    std::string ids = "USB " + FirstLine(usb + "/idVendor") + ":" + FirstLine(usb + "/idProduct");
    const std::string serial = FirstLine(usb + "/serial");
    if (!serial.empty()) ids += " serial " + serial;
    std::string words = FirstLine(usb + "/manufacturer");
    const std::string product = FirstLine(usb + "/product");
    if (!product.empty()) words += (words.empty() ? "" : " ") + product;
    if (!words.empty()) ids += " (" + words + ")";
    parts.push_back(ids);
  }
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

}  // namespace velunor
