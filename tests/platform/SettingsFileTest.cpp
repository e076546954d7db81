#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/SettingsFile.h"

namespace velunor {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST(SettingsFile, RoundTripOfAwkwardNamesAndValues) {
  TempDir dir;
  const std::string path = dir.File("conf/velunor/VelunorUpdater.conf");
  const std::pair<std::string, std::string> values[] = {
      {"Operator 3", "Anna = B\\C"},
      {"Last Customer", "line one\nline two\r\nend"},
      {"a=b", "="},
      {"Empty", ""},
      {"Latin-1", "M\xFCller"},
  };
  {
    SettingsFile file(path);   // its folder does not exist yet
    for (const auto& [name, value] : values) file.Put(name, value);
  }
  SettingsFile reread(path);
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(name);
    EXPECT_EQ(reread.Get(name), value);
  }
  EXPECT_EQ(reread.Get("Operator 4"), std::nullopt);
}

TEST(SettingsFile, CorruptOrUnreadableFilesReadAsEmptyAndAreReplacedByTheNextWrite) {
  const std::pair<const char*, std::string> kBadFiles[] = {
      {"binary", std::string("\x00\x01\x02=\xff\n", 6)},
      {"no equals sign", "Last Port\n"},
      {"bad escape", "Last Port=\\q\n"},
      {"too large", std::string(2u << 20, 'a') + "=b\n"},
  };
  for (const auto& [name, contents] : kBadFiles) {
    SCOPED_TRACE(name);
    TempDir dir;
    WriteFileBytes(dir.File("s.conf"), contents);
    SettingsFile file(dir.File("s.conf"));
    EXPECT_EQ(file.Get("Last Port"), std::nullopt);
    file.Put("Last Port", "/dev/ttyS0");
    EXPECT_EQ(ReadFileBytes(dir.File("s.conf")),
              "# Velunor updater settings\nLast Port=/dev/ttyS0\n");
  }
}

TEST(SettingsFile, AFolderInPlaceOfTheFileReadsAsEmpty) {
  TempDir dir;
  SettingsFile file(dir.path());
  EXPECT_EQ(file.Get("Last Port"), std::nullopt);
  file.Put("Last Port", "x");   // cannot replace a folder; must not crash
  EXPECT_EQ(file.Get("Last Port"), std::nullopt);
}

}  // namespace
}  // namespace velunor
