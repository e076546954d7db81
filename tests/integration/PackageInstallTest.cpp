// The Debian package as a user gets it: unpacked into a throw-away root, its programs run
// as they are (no VELUNOR_* variables) for a default update against its own simulator. The
// installed terminal wizard must find the autostart COD file the package ships, keep its
// files in the user's data folder and write nothing into the installation.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "Programs.h"
#include "TempDir.h"

#ifdef VELUNOR_DEB_PATH

namespace velunor {
namespace {

using test::ProgramResult;
using test::ReadFileBytes;
using test::SimulatedPlc;
using test::TempDir;

constexpr int kTimeoutSeconds = 120;
constexpr const char* kDpkgDeb = "/usr/bin/dpkg-deb";

// Every file below `folder`, as relative paths.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    files.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PackageInstall, DefaultUpdateWithTheInstalledPrograms) {
  if (access(kDpkgDeb, X_OK) != 0) GTEST_SKIP() << "dpkg-deb is missing (scripts/setup installs dpkg-dev)";
  if (access(VELUNOR_DEB_PATH, R_OK) != 0) {
    GTEST_SKIP() << VELUNOR_DEB_PATH << " is missing: build the target package-deb first (scripts/test does)";
  }
  TempDir dir;
  const std::string installed = dir.File("root/");
  const std::string home = dir.File("home/");
  std::filesystem::create_directories(home);
  const std::map<std::string, std::string> none;
  ASSERT_EQ(test::RunProgram(kDpkgDeb, {"-x", VELUNOR_DEB_PATH, installed}, none, "", 60).exitStatus, 0);
  const std::string bin = installed + "usr/bin/";
  const std::string shipped = installed + "usr/share/velunor-updater/";
  const auto filesBefore = FilesBelow(installed);

  // The instrument holds a program made by the installed generator (serial number 2345).
  const std::string instrument = dir.File("instrument.cod");
  ASSERT_EQ(test::RunProgram(installed + "usr/lib/velunor-updater/velunor-demo-cod",
                             {instrument, "--size", "3000", "--serial", "2345", "--seed", "14"},
                             none, "", 30).exitStatus, 0);
  SimulatedPlc plc(dir.path(), "program " + instrument + "\nrunning 1\n", {},
                   bin + "velunor-plc-sim");
  ASSERT_TRUE(plc.ready());

  // The user's own folders only; the test's VELUNOR_* settings are cleared.
  const std::map<std::string, std::string> user = {
      {"HOME", home}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""},
      {"VELUNOR_ROOT", ""}, {"VELUNOR_SETTINGS", ""}, {"VELUNOR_PROGRAM_PATH", ""},
      {"VELUNOR_EXTRA_PORTS", ""}, {"VELUNOR_CAPTURE", ""}};
  const ProgramResult run = test::RunProgram(bin + "velunor-updater-cli",
                                             {"--port", plc.link(), "--log"}, user, "n\nt\n",
                                             kTimeoutSeconds);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("Update complete successfully."), std::string::npos) << run.output;

  // The shipped autostart program is now the PLC's, with the instrument's serial number.
  const auto dump = (plc.Stop(), plc.Dump());
  EXPECT_EQ(dump.at("writes"), "1");
  EXPECT_EQ(dump.at("dm 109"), "2345");
  const std::string autostart = ReadFileBytes(shipped + "velunor-updater-cli.cod");
  const std::string written = ReadFileBytes(plc.DumpProgramPath());
  ASSERT_EQ(written.size(), autostart.size());
  std::size_t differing = 0;
  for (std::size_t k = 1; k < written.size(); ++k) differing += written[k] != autostart[k];
  EXPECT_LE(differing, 2u) << "only the serial number's word may differ";

  // The log went to the user's data folder; the installation is as it was unpacked.
  EXPECT_NE(ReadFileBytes(home + ".local/share/velunor-updater/updater.log").find("PLC Ready"),
            std::string::npos);
  EXPECT_EQ(FilesBelow(installed), filesBefore);
}

}  // namespace
}  // namespace velunor

#endif  // VELUNOR_DEB_PATH
