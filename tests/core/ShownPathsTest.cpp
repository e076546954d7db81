// Paths in a text shown to a Windows user get backslashes; nothing else in it changes.
#include <gtest/gtest.h>

#include "core/ShownPaths.h"

namespace velunor {
namespace {

TEST(ShownPaths, DrivePathsGetBackslashesAndNothingElseDoes) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Report: C:/Program Files/Velunor/KVR_2345.htm", "Report: C:\\Program Files\\Velunor\\KVR_2345.htm"},
      {"Cannot open 'C:/a/b.cod'/x", "Cannot open 'C:\\a\\b.cod'/x"},
      {"C:/a\r\n1/2 done", "C:\\a\r\n1/2 done"},
      {"Step 1/4", "Step 1/4"},
      {"\\\\.\\COM12", "\\\\.\\COM12"},
      {"Utilty - C:/users/J\xC3\xB6rg/AppData/velunor-updater.exe",
       "Utilty - C:\\users\\J\xC3\xB6rg\\AppData\\velunor-updater.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithBackslashPaths(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace velunor
