// The terminal program's --help as a command prompt or a terminal of 80 columns shows it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/CliOptions.h"

namespace velunor::cli {
namespace {

TEST(CliHelp, EveryLineFitsEightyColumns) {
  std::istringstream lines(CliHelpText());
  std::string line;
  while (std::getline(lines, line)) EXPECT_LE(line.size(), 80u) << line;
}

// Each platform's help names where that platform keeps things, and only those.
TEST(CliHelp, NamesThisPlatformsPlaces) {
  const std::string help = CliHelpText();
#ifdef _WIN32
  for (const char* named : {"HKEY_CURRENT_USER\\Software\\Velunor\\VelunorUpdater", "root folder: C:\\",
                            "%LOCALAPPDATA%", "\\\\.\\COM10", "docs\\capture.md"}) {
    EXPECT_NE(help.find(named), std::string::npos) << named;
  }
  EXPECT_EQ(help.find("VELUNOR_SETTINGS"), std::string::npos);
  EXPECT_EQ(help.find("VELUNOR_EXTRA_PORTS"), std::string::npos);
#else
  EXPECT_NE(help.find("VELUNOR_SETTINGS"), std::string::npos);
  EXPECT_EQ(help.find("HKEY_CURRENT_USER"), std::string::npos);
#endif
}

}  // namespace
}  // namespace velunor::cli
