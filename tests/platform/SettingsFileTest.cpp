#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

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
  EXPECT_NE(ReadFileBytes(path).find("Latin-1=M\xC3\xBCller\n"), std::string::npos);   // UTF-8
  EXPECT_EQ(reread.Get("Operator 4"), std::nullopt);
}

TEST(SettingsFile, ALineThatDoesNotParseIsSkippedAndKeptVerbatim) {
  const std::pair<const char*, std::string> kBadLines[] = {
      {"binary", std::string("\x00\x01\x02=\xff", 5)},
      {"no equals sign", "Last Port"},
      {"bad escape", "Last Port=\\q"},
  };
  for (const auto& [name, line] : kBadLines) {
    SCOPED_TRACE(name);
    TempDir dir;
    WriteFileBytes(dir.File("s.conf"), line + "\nOperator 1=Anna\n");
    SettingsFile file(dir.File("s.conf"));
    EXPECT_EQ(file.Get("Last Port"), std::nullopt);
    EXPECT_EQ(file.Get("Operator 1"), "Anna");
    file.Put("Last Port", "/dev/ttyS0");
    EXPECT_EQ(ReadFileBytes(dir.File("s.conf")),
              line + "\nOperator 1=Anna\nLast Port=/dev/ttyS0\n");
  }
}

// As a Windows editor leaves it: CR LF line ends, a line without "=", ISO 8859-1 text. Every
// readable setting survives the next write, which stores UTF-8 and keeps the odd line.
TEST(SettingsFile, AWindowsEditedFileKeepsEverySetting) {
  TempDir dir;
  WriteFileBytes(dir.File("s.conf"),
                 "Operator 1=Anna\r\nOperator 2=J\xF6rg\r\nmy note\r\n"
                 "Last Customer=M\xFCller\r\n");
  SettingsFile file(dir.File("s.conf"));
  EXPECT_EQ(file.Get("Operator 1"), "Anna");
  EXPECT_EQ(file.Get("Operator 2"), "J\xF6rg");
  EXPECT_EQ(file.Get("Last Customer"), "M\xFCller");
  file.Put("Last Port", "/dev/ttyS0");
  EXPECT_EQ(ReadFileBytes(dir.File("s.conf")),
            "Operator 1=Anna\nOperator 2=J\xC3\xB6rg\nmy note\r\nLast Customer=M\xC3\xBCller\n"
            "Last Port=/dev/ttyS0\n");
  EXPECT_EQ(file.Get("Last Customer"), "M\xFCller");
  EXPECT_EQ(file.Get("Operator 2"), "J\xF6rg");
}

TEST(SettingsFile, Utf8TextReadsAsIso88591WithEveryOtherCharacterKept) {
  const std::pair<std::string, std::string> kCases[] = {
      {"M\xC3\xBCller", "M\xFCller"},
      {"5 \xE2\x82\xAC", "5 \xE2\x82\xAC"},   // a character outside ISO 8859-1 stays whole
      {"\xC3\x28", "\xC3\x28"},            // not UTF-8: read as ISO 8859-1
      {"\xC0\xBC", "\xC0\xBC"},            // an overlong form is not UTF-8 either
      // An ISO 8859-1 line whose bytes would read as UTF-8 ("Ã¼" then "ÿ"): its three
      // characters, held so they read back as such.
      {"\xC3\xBC\xFF", "\xC3\x83\xC2\xBC\xC3\xBF"},
  };
  for (const auto& [onDisk, read] : kCases) {
    SCOPED_TRACE(read);
    TempDir dir;
    WriteFileBytes(dir.File("s.conf"), "Last Customer=" + onDisk + "\n");
    EXPECT_EQ(SettingsFile(dir.File("s.conf")).Get("Last Customer"), read);
    // Written back and read again, it is the same text.
    SettingsFile(dir.File("s.conf")).Put("Operator 0", "Anna");
    EXPECT_EQ(SettingsFile(dir.File("s.conf")).Get("Last Customer"), read);
  }
}

// What the operator typed comes back as typed, and the file holds it in UTF-8.
TEST(SettingsFile, ATypedTextOutsideIso88591IsStoredAndReadWhole) {
  TempDir dir;
  const std::string typed = "Ma\xC3\x9F \xC3\x9F\xE2\x82\xAC \xCE\x94";   // "Maß ß€ Δ" as the core holds it
  SettingsFile(dir.File("s.conf")).Put("Last Customer", typed);
  EXPECT_EQ(ReadFileBytes(dir.File("s.conf")),
            "# Velunor updater settings\nLast Customer=Ma\xC3\x9F \xC3\x9F\xE2\x82\xAC \xCE\x94\n");
  EXPECT_EQ(SettingsFile(dir.File("s.conf")).Get("Last Customer"), typed);
}

// Its settings would be lost with it: it is left as it is, and the store says so.
TEST(SettingsFile, AFileTooLargeToBeOursReadsAsEmptyAndIsLeftUntouched) {
  TempDir dir;
  const std::string large = std::string(2u << 20, 'a') + "=b\n";
  WriteFileBytes(dir.File("s.conf"), large);
  SettingsFile file(dir.File("s.conf"));
  EXPECT_EQ(file.Get("a"), std::nullopt);
  file.Put("Last Port", "/dev/ttyS0");
  EXPECT_EQ(ReadFileBytes(dir.File("s.conf")), large);
  EXPECT_EQ(file.Problem(), dir.File("s.conf") + " is larger than 1024 KiB and was left untouched: "
                            "settings are not saved");
}

TEST(SettingsFile, TheLaterOfTwoEqualNamesCountsAndIsTheOneChanged) {
  TempDir dir;
  WriteFileBytes(dir.File("s.conf"), "Last Port=a\nLast Port=b\n");
  SettingsFile file(dir.File("s.conf"));
  EXPECT_EQ(file.Get("Last Port"), "b");
  file.Put("Last Port", "c");
  EXPECT_EQ(ReadFileBytes(dir.File("s.conf")), "Last Port=a\nLast Port=c\n");
}

TEST(SettingsFile, AFolderInPlaceOfTheFileReadsAsEmpty) {
  TempDir dir;
  SettingsFile file(dir.path());
  EXPECT_EQ(file.Get("Last Port"), std::nullopt);
  file.Put("Last Port", "x");   // cannot replace a folder; must not crash
  EXPECT_EQ(file.Get("Last Port"), std::nullopt);
  // The write problem names the path and says the settings are not kept.
  EXPECT_NE(file.WriteProblem().find(dir.path()), std::string::npos) << file.WriteProblem();
  EXPECT_NE(file.WriteProblem().find("settings are not saved"), std::string::npos) << file.WriteProblem();

  SettingsFile good(dir.File("s.conf"));
  good.Put("Last Port", "x");
  EXPECT_EQ(good.WriteProblem(), "");
}

// A write killed midway leaves ".VelunorUpdater.conf.XXXXXX"; the next write removes such
// leftovers of this file (never a fresh one, nor another file's).
TEST(SettingsFile, TheNextWriteRemovesTemporariesLeftByAKilledWrite) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string path = dir.File("VelunorUpdater.conf");
  const std::set<std::string> stale = {test::TemporaryOf("VelunorUpdater.conf", 1),
                                       test::TemporaryOf("VelunorUpdater.conf", 2)};
  const std::string fresh = test::TemporaryOf("VelunorUpdater.conf", 3);
  const std::string other = test::TemporaryOf("other.conf", 1);
  for (const auto& name : stale) WriteFileBytes(dir.File(name), "Operator 0=An");
  WriteFileBytes(dir.File(fresh), "keep");
  WriteFileBytes(dir.File(other), "keep");
  const auto aMinuteAgo = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  for (const auto& name : stale) fs::last_write_time(dir.File(name), aMinuteAgo);
  fs::last_write_time(dir.File(other), aMinuteAgo);

  SettingsFile(path).Put("Operator 0", "Anna");

  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{fresh, other, "VelunorUpdater.conf"}));
}

}  // namespace
}  // namespace velunor
