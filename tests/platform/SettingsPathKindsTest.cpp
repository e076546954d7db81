// What the settings path may be on the disk besides a plain file: a symbolic link (to a
// private file), a FIFO, a device, a file too large, one of another mode. The settings are
// read without waiting, the path is replaced only when it is a regular file or missing, its
// mode is kept (a new file is 0600), and each refusal is one line saying the settings are
// not saved.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "TempDir.h"
#include "platform/SettingsFile.h"

namespace velunor {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

constexpr const char* kPrivateLines = "Operator 1=Anna\nnot a setting\n";

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool IsFifo(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

struct KindCase {
  const char* name;
  std::function<void(const TempDir& dir, const std::string& path)> make;
  std::optional<std::string> operatorRead;   // what "Operator 1" reads as
  std::string problem;                        // the one line, after the path
  std::function<void(const TempDir& dir, const std::string& path)> check;   // after a Put
};

TEST(SettingsPathKinds, OnlyARegularFileOrNoneIsReplaced) {
  const KindCase cases[] = {
      {"a symbolic link to a private file",
       [](const TempDir& dir, const std::string& path) {
         WriteFileBytes(dir.File("private.conf"), kPrivateLines);
         chmod(dir.File("private.conf").c_str(), 0600);
         ASSERT_EQ(symlink(dir.File("private.conf").c_str(), path.c_str()), 0);
       },
       "Anna", " is a symbolic link, read but never replaced: settings are not saved",
       [](const TempDir& dir, const std::string& path) {
         EXPECT_TRUE(IsSymbolicLink(path));
         EXPECT_EQ(ReadFileBytes(dir.File("private.conf")), kPrivateLines);
         EXPECT_EQ(ModeOf(dir.File("private.conf")), 0600u);
       }},
      {"a FIFO (read without waiting for a writer)",
       [](const TempDir&, const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       std::nullopt, " is a FIFO, not read: settings are not saved",
       [](const TempDir&, const std::string& path) { EXPECT_TRUE(IsFifo(path)); }},
      {"a file too large to be ours",
       [](const TempDir&, const std::string& path) {
         WriteFileBytes(path, std::string(kPrivateLines) + std::string(1u << 20, '#'));
       },
       std::nullopt, " is larger than 1024 KiB and was left untouched: settings are not saved",
       [](const TempDir&, const std::string& path) {
         EXPECT_EQ(ReadFileBytes(path), std::string(kPrivateLines) + std::string(1u << 20, '#'));
       }},
      {"a regular file of mode 0640 keeps its mode",
       [](const TempDir&, const std::string& path) {
         WriteFileBytes(path, kPrivateLines);
         chmod(path.c_str(), 0640);
       },
       "Anna", "",
       [](const TempDir&, const std::string& path) {
         EXPECT_EQ(ReadFileBytes(path), std::string(kPrivateLines) + "Last Port=/dev/ttyS0\n");
         EXPECT_EQ(ModeOf(path), 0640u);
       }},
      {"a missing file is made private",
       [](const TempDir&, const std::string&) {}, std::nullopt, "",
       [](const TempDir&, const std::string& path) {
         EXPECT_EQ(ReadFileBytes(path), "# Velunor updater settings\nLast Port=/dev/ttyS0\n");
         EXPECT_EQ(ModeOf(path), 0600u);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("VelunorUpdater.conf");
    c.make(dir, path);
    SettingsFile file(path);
    EXPECT_EQ(file.Get("Operator 1"), c.operatorRead);
    file.Put("Last Port", "/dev/ttyS0");
    EXPECT_EQ(file.Problem(), c.problem.empty() ? "" : path + c.problem);
    EXPECT_EQ(file.Problem().find('\n'), std::string::npos);
    c.check(dir, path);
  }
}

// A device is never opened, let alone replaced (only looked at: this reads nothing of it).
TEST(SettingsPathKinds, ADeviceIsNeitherReadNorReplaced) {
  const SettingsFileContents contents = ReadSettingsFile("/dev/null", 1u << 20);
  EXPECT_FALSE(contents.mayReplace);
  EXPECT_EQ(contents.problem, "/dev/null is a device, not read: settings are not saved");
}

}  // namespace
}  // namespace velunor
