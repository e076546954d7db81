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

// Why the package cannot be tried here; empty when it can.
std::string WhyNoPackage() {
  if (access(kDpkgDeb, X_OK) != 0) return "dpkg-deb is missing (scripts/setup installs dpkg-dev)";
  if (access(VELUNOR_DEB_PATH, R_OK) != 0) {
    return std::string(VELUNOR_DEB_PATH) + " is missing: build the target package-deb first (scripts/test does)";
  }
  return {};
}

// What "dpkg-deb -c" lists: the programs (stripped), their manual pages, the documentation
// with the copyright file and changelog, the desktop entry and icons, the shipped COD files
// and the demo COD generator.
TEST(PackageInstall, HoldsWhatAnInstallationNeeds) {
  if (const std::string why = WhyNoPackage(); !why.empty()) GTEST_SKIP() << why;
  const std::map<std::string, std::string> none;
  const ProgramResult listing = test::RunProgram(kDpkgDeb, {"-c", VELUNOR_DEB_PATH}, none, "", 60);
  ASSERT_EQ(listing.exitStatus, 0) << listing.output;
  const char* const expected[] = {
      "./usr/bin/velunor-updater", "./usr/bin/velunor-updater-cli", "./usr/bin/velunor-plc-sim",
      "./usr/share/man/man1/velunor-updater.1.gz", "./usr/share/man/man1/velunor-updater-cli.1.gz",
      "./usr/share/man/man1/velunor-plc-sim.1.gz",
      "./usr/share/doc/velunor-updater/copyright", "./usr/share/doc/velunor-updater/changelog.gz",
      "./usr/share/doc/velunor-updater/README.md", "./usr/share/doc/velunor-updater/runs.md",
      "./usr/share/applications/velunor-updater.desktop",
      "./usr/share/icons/hicolor/256x256/apps/velunor-updater.png",
      "./usr/share/icons/hicolor/scalable/apps/velunor-updater.svg",
      "./usr/share/velunor-updater/velunor-updater.cod", "./usr/share/velunor-updater/velunor-updater-cli.cod",
      "./usr/share/velunor-updater/KVR_FFFF.COD", "./usr/share/velunor-updater/KVR100/KVR_FFFF.COD",
      "./usr/share/velunor-updater/demo/instrument.cod",
      "./usr/lib/velunor-updater/velunor-demo-cod"};
  for (const char* path : expected) {
    EXPECT_NE(listing.output.find(std::string(" ") + path + "\n"), std::string::npos) << path;
  }
  // Stripped: no symbol table and no debugging information left.
  TempDir dir;
  ASSERT_EQ(test::RunProgram(kDpkgDeb, {"-x", VELUNOR_DEB_PATH, dir.path()}, none, "", 60).exitStatus, 0);
  for (const char* program : {"velunor-updater", "velunor-updater-cli", "velunor-plc-sim"}) {
    const ProgramResult sections =
        test::RunProgram("/usr/bin/readelf", {"-S", dir.File("usr/bin/") + program}, none, "", 30);
    if (sections.exitStatus != 0) GTEST_SKIP() << "readelf is missing";
    EXPECT_EQ(sections.output.find(".symtab"), std::string::npos) << program;
    EXPECT_EQ(sections.output.find(".debug_info"), std::string::npos) << program;
  }
}

TEST(PackageInstall, DefaultUpdateWithTheInstalledPrograms) {
  if (const std::string why = WhyNoPackage(); !why.empty()) GTEST_SKIP() << why;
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
