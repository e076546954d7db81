// The Windows edges of text: paths outside the ANSI code page through the wide calls, the
// installed copy's folders, redirected console input, and paths as the desktop shows them.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef ReplaceFile

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "platform/win32/Win32Console.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/WideText.h"
#include "win/WindowText.h"

namespace velunor {
namespace {

const char* const kCity = "\xC5\x81\xC3\xB3" "d\xC5\xBA";   // "Łódź" in UTF-8

// A folder named outside the ANSI code page: made, written, read, appended to and its
// stale temporaries found, all by the UTF-8 paths the core hands on.
TEST(WidePaths, AFolderOutsideTheAnsiCodePageWorksThroughout) {
  test::TempDir dir;
  const std::string folder = dir.path() + kCity + " Velunor/KVR100/";
  Win32FileStore files;
  ASSERT_TRUE(files.EnsureFolder(folder));
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(WidePath(folder))));
  const Result replaced = files.ReplaceFile(folder + "KVR_FFFF.COD", "\x02program");
  ASSERT_TRUE(replaced) << replaced.reason();
  auto file = files.OpenToRead(folder + "KVR_FFFF.COD");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 8);
  file.reset();
  const Result appended = files.AppendToFile(folder + "runs.jsonl", "{}\n");
  ASSERT_TRUE(appended) << appended.reason();
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(WidePath(folder + "runs.jsonl"))));
  std::filesystem::remove_all(std::filesystem::path(WidePath(dir.path() + kCity + " Velunor")));
}

TEST(WidePaths, ATypedPathInIso88591IsTakenAsSuch) {
  EXPECT_EQ(WidePath("C:/M\xFCller/a.cod"), L"C:/M\u00fcller/a.cod");
  EXPECT_EQ(WidePath("C:/M\xC3\xBCller/a.cod"), L"C:/M\u00fcller/a.cod");
  EXPECT_EQ(Latin1FromWide(L"J\u00f6rg \u0141\U0001F600"), "J\xF6rg ??");
}

TEST(InstalledCopy, AReadOnlyProgramFolderKeepsItsFilesUnderLocalAppData) {
  struct Case {
    bool readOnly;
    const char* localAppData;
    const char* programFolder;
    const char* shippedFolder;
  };
  const Case cases[] = {
      {true, "C:\\Users\\J\xC3\xB6rg\\AppData\\Local", "C:/Users/J\xC3\xB6rg/AppData/Local/Velunor/VelunorUpdater/",
       "C:/Program Files/Velunor/"},
      {false, "C:\\Users\\anna\\AppData\\Local", "", ""},
      {true, "", "", ""},   // nowhere else to go: beside the program, as before
  };
  for (const Case& c : cases) {
    Platform platform;
    PlaceInstalledCopy(platform, "C:/Program Files/Velunor/", c.readOnly, c.localAppData);
    EXPECT_EQ(platform.programFolder, c.programFolder) << c.readOnly << c.localAppData;
    EXPECT_EQ(platform.shippedFolder, c.shippedFolder) << c.readOnly << c.localAppData;
  }
}

TEST(RedirectedInput, ValidUtf8StaysAndOtherBytesAreTheConsolesCodePage) {
  EXPECT_EQ(RedirectedLineAsUtf8("K\x94hl & S\x94hne\r\n", 437), "K\xC3\xB6hl & S\xC3\xB6hne\r\n");
  EXPECT_EQ(RedirectedLineAsUtf8("Pr\xFC" "fung\n", 1252), "Pr\xC3\xBC" "fung\n");
  EXPECT_EQ(RedirectedLineAsUtf8("Pr\xC3\xBC" "fung\n", 437), "Pr\xC3\xBC" "fung\n");
  EXPECT_EQ(RedirectedLineAsUtf8("t\n", 437), "t\n");
}

TEST(ShownText, WindowsShowTextsWholeWithBackslashPaths) {
  EXPECT_EQ(win::ShownText("M\xFCller"), L"M\u00fcller");
  EXPECT_EQ(win::ShownText(std::string("C:/") + kCity), L"C:\\\u0141\u00f3d\u017a");
  EXPECT_EQ(win::ShownText("Ma\xDF \xE2\x82\xAC \xCE\x94"), L"Ma\u00df \u20ac \u0394");
}

}  // namespace
}  // namespace velunor
