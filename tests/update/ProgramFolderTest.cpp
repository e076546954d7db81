// The program folder of an installed copy: a per-user folder stands in for the program's
// own, and a COD file it lacks is read from the shipped folder.
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "TestSession.h"
#include "update/ProgramPath.h"

namespace velunor {
namespace {

TEST(ProgramFolder, BesideTheProgramUnlessTheCopyIsInstalled) {
  test::TestSession s;
  s.session.platform.programPath = "/opt/velunor/velunor-updater";
  SplitProgramPath(s.session);
  EXPECT_EQ(s.state().image.exeFolder, "/opt/velunor/");
  EXPECT_EQ(ProgramPathInFolder(s.session), "/opt/velunor/velunor-updater");

  // SplitProgramPath works out the folder when it is called, so it must run again after
  // programFolder changes. The folder alone is replaced: the file name velunor-updater still comes
  // from programPath, and the autostart file follows it into the per-user folder.
  s.session.platform.programFolder = "/home/ann/.local/share/velunor-updater/";
  SplitProgramPath(s.session);
  EXPECT_EQ(s.state().image.exeFolder, "/home/ann/.local/share/velunor-updater/");
  EXPECT_EQ(AutostartPathFor(ProgramPathInFolder(s.session)),
            "/home/ann/.local/share/velunor-updater/velunor-updater.cod");
}

TEST(ProgramFolder, ShippedFileOnlyWhereTheOwnIsMissing) {
  test::TestSession s;
  test::TempDir own;
  test::TempDir shipped;
  s.session.platform.programFolder = own.path();
  s.session.platform.shippedFolder = shipped.path();
  SplitProgramPath(s.session);
  test::WriteFileBytes(shipped.File("KVR_FFFF.COD"), "\x02shipped");
  test::WriteFileBytes(shipped.File("velunor-updater.cod"), "\x02shipped");
  test::WriteFileBytes(own.File("velunor-updater.cod"), "\x02own");

  struct Case {
    const char* name;
    std::string path;
    std::string expected;
  };
  // ShippedOrOwn gives back a path, so each row compares where the file would be read from.
  // KVR_FFFF.COD exists in the shipped folder alone and is redirected there, but the same name
  // under /elsewhere/ is left as it is, because the fallback applies to paths in the program
  // folder. A file missing in both keeps its own path.
  const Case cases[] = {
      {"own file wins", own.File("velunor-updater.cod"), own.File("velunor-updater.cod")},
      {"missing own file, shipped one", own.File("KVR_FFFF.COD"), shipped.File("KVR_FFFF.COD")},
      {"missing in both stays own", own.File("KVR_1234.COD"), own.File("KVR_1234.COD")},
      {"outside the program folder", "/elsewhere/KVR_FFFF.COD", "/elsewhere/KVR_FFFF.COD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShippedOrOwn(s.session, c.path), c.expected);
  }
}

}  // namespace
}  // namespace velunor
