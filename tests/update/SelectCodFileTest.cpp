// Which COD file a preparation loads: the model folder's default file in production mode,
// the autostart file beside the program otherwise, else the operator's choice.
#include <gtest/gtest.h>

#include <string>

#include "TestSession.h"
#include "core/ControlIds.h"
#include "log/EventLog.h"
#include "platform/NativePlatform.h"
#include "update/ProgramPath.h"
#include "update/SelectCodFile.h"

namespace velunor::test {
namespace {

struct PathCase {
  const char* program;
  const char* autostart;
};

const PathCase kPathCases[] = {
    {"/opt/Tools/Updater.exe", "/opt/Tools/Updater.cod"},
    {"/opt/velunor/velunor-updater", "/opt/velunor/velunor-updater.cod"},
    {"/opt/v1.2/updater", "/opt/v1.2/updater.cod"},
    {"/opt/updater.gz", "/opt/updater.gz.cod"},
    {"/opt/.abc", "/opt/.abc.cod"},
};

TEST(SelectCodFile, AutostartPathBesideTheProgram) {
  for (const auto& c : kPathCases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(AutostartPathFor(c.program), c.autostart);
  }
}

// Sets the state that the choice depends on. The autostart path is only named here, not created,
// so a test that wants the file to exist must write it first.
struct Selection : TestSession {
  Selection(bool production, int serial) {
    state().options.productionMode = production;
    state().readings.serialNumber = serial;
    state().image.autostartPath = ProgramFile("velunor-updater.cod");
  }
};

struct FolderCase {
  int serial;
  const char* folder;
};

// Both 1000 and 5999 map to a model folder, while 999 and 7000 do not. An empty folder puts the
// candidate directly in the program folder, which is also where negative numbers look.
const FolderCase kFolderCases[] = {
    {2345, "KVR100/"}, {1000, "KVR40/"}, {5999, "KVR1000/"}, {999, ""},
    {7000, ""},        {12000, ""},      {-5, ""},
};

TEST(SelectCodFile, ProductionLooksInTheModelFolder) {
  for (const auto& c : kFolderCases) {
    SCOPED_TRACE(c.serial);
    Selection t(true, c.serial);
    t.desktop.AnswerBox(kIdCancel);
    EXPECT_FALSE(SelectCodFile(t.session));
    ASSERT_EQ(t.desktop.boxes.size(), 1u);
    const std::string candidate = t.ProgramFile(std::string(c.folder) + "KVR_FFFF.COD");
    // The line breaks on both sides make the match cover the whole path. With serial 999, a path
    // that wrongly held a model folder would fail here.
    EXPECT_NE(t.desktop.boxes[0].text.find("\n\r" + candidate + "\n"), std::string::npos)
        << t.desktop.boxes[0].text;
    EXPECT_EQ(t.state().image.exeFolder, t.programDir.path());
    EXPECT_EQ(t.desktop.statusHistory.back(), "COD file not found");
  }
}

TEST(SelectCodFile, ProductionDefaultFilePresent) {
  Selection t(true, 2345);
  EnsureFolder(t.ProgramFile("KVR100/"));
  const std::string file = t.ProgramFile("KVR100/KVR_FFFF.COD");
  // The p ends the hex escape, so the first byte is 0x02. The content plays no part in the choice;
  // existence is enough.
  WriteFileBytes(file, "\x02program");
  const std::uint64_t before = t.clock.NowMs();
  EXPECT_TRUE(SelectCodFile(t.session));
  EXPECT_EQ(t.state().image.codFilePath, file);
  EXPECT_EQ(t.desktop.statusHistory.front(), "Look for update file for 2345");
  EXPECT_EQ(t.desktop.Text(ctl::kStatusLine), file + " will be used.");
  // A default file that is found keeps its message up for exactly 1000 ms on the session's clock,
  // measured from just before the call.
  EXPECT_EQ(t.clock.NowMs() - before, 1000u);
  EXPECT_TRUE(t.desktop.boxes.empty());
  EXPECT_TRUE(t.desktop.openFileRequests.empty());
}

TEST(SelectCodFile, ProductionDefaultMissingOkOpensTheDialogWithoutTheMissingPath) {
  Selection t(true, 2345);
  // Seeding an earlier choice tells the two possible start paths apart: the dialog must open on
  // this one, not on the default that was just found missing.
  t.state().image.codFilePath = "/earlier/choice.cod";
  t.desktop.AnswerBox(kIdOk);
  t.desktop.AnswerOpenFile({true, "/picked/file.cod", 0});
  EXPECT_TRUE(SelectCodFile(t.session));
  ASSERT_EQ(t.desktop.openFileRequests.size(), 1u);
  EXPECT_EQ(t.desktop.openFileRequests[0].initialPath, "/earlier/choice.cod");
  EXPECT_EQ(t.desktop.openFileRequests[0].title, "Open COD File for 2345");
  EXPECT_EQ(t.state().image.codFilePath, "/picked/file.cod");
}

TEST(SelectCodFile, AutostartFileIsUsedWithoutADialog) {
  Selection t(false, 1234);
  WriteFileBytes(t.state().image.autostartPath, "\x02program");
  EXPECT_TRUE(SelectCodFile(t.session));
  EXPECT_EQ(t.state().image.codFilePath, t.state().image.autostartPath);
  EXPECT_TRUE(t.desktop.openFileRequests.empty());
}

// The existence check does not tell a folder from a file, so the folder's path is accepted and
// returned as the COD file.
TEST(SelectCodFile, AFolderNamedLikeTheCandidateCountsAsExisting) {
  Selection t(false, 1234);
  EnsureFolder(t.state().image.autostartPath);
  EXPECT_TRUE(SelectCodFile(t.session));
  EXPECT_EQ(t.state().image.codFilePath, t.state().image.autostartPath);
}

TEST(SelectCodFile, TheNextDialogStartsWithTheLastChoice) {
  Selection t(false, 1234);
  t.desktop.AnswerOpenFile({true, "/picked/first.cod", 0});
  // The cancelled second dialog makes the call return false but must leave the first choice in
  // codFilePath.
  t.desktop.AnswerOpenFile({false, "", 0});
  EXPECT_TRUE(SelectCodFile(t.session));
  EXPECT_FALSE(SelectCodFile(t.session));
  ASSERT_EQ(t.desktop.openFileRequests.size(), 2u);
  EXPECT_EQ(t.desktop.openFileRequests[0].initialPath, "");
  EXPECT_EQ(t.desktop.openFileRequests[1].initialPath, "/picked/first.cod");
  EXPECT_EQ(t.state().image.codFilePath, "/picked/first.cod");
}

TEST(SelectCodFile, AFailedDialogLogsItsErrorCode) {
  Selection t(false, 1234);
  t.state().options.logToFile = true;
  // A refused dialog with a nonzero code is a failure, unlike the plain cancel with code 0, and
  // the code must reach the log in decimal.
  t.desktop.AnswerOpenFile({false, "", 12290});
  EXPECT_FALSE(SelectCodFile(t.session));
  // The log is closed before it is read back, so that buffered text has reached the file.
  CloseLogFile(t.session);
  const std::string log = ReadFileBytes(t.RootFile("updater.log"));
  EXPECT_NE(log.find("OpenFileDialog Error         - 12290"), std::string::npos) << log;
}

}  // namespace
}  // namespace velunor::test
