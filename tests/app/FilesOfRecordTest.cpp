// Files of record are never written through a symbolic link: a backups folder, an
// instrument's backup folder, the log and runs.jsonl that are links leave the files they
// point at as they were, and the run says at its end what it did not save. An update on the
// simulated PLC in virtual time, with the links put in its root folder beforehand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "CodTestFiles.h"
#include "PlcHarness.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/FileStore.h"
#include "log/EventLog.h"
#include "update/RunEnding.h"

namespace velunor::test {
namespace {

namespace fs = std::filesystem;

struct LinkCase {
  const char* name;
  const char* linkName;   // in the root folder
  bool folder;            // the link points at a folder, else at a file
  bool asks;              // no backup: the question, answered Yes here
};

TEST(FilesOfRecord, ALinkInTheirPlaceIsNeverWrittenThrough) {
  const LinkCase cases[] = {
      {"backups folder", "backups", true, true},
      {"the instrument's backup folder", "backups/1234", true, true},
      {"log", "updater.log", false, false},
      {"run record", "runs.jsonl", false, false},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    SyntheticCod instrument;
    instrument.serial = 1234;
    instrument.fillerSeed = 4;
    plc.LoadProgram(instrument.Build());
    plc.state().link.portName.clear();
    WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"), AsText(FactoryProgram().Build()));
    // What the link points at, outside the root folder.
    const std::string target = plc.t.ProgramFile(c.folder ? "elsewhere" : "elsewhere.txt");
    if (c.folder) {
      fs::create_directories(target);
    } else {
      WriteFileBytes(target, "someone else's file\n");
    }
    CloseLogFile(plc.session());
    const std::string link = plc.t.RootFile(c.linkName);
    std::error_code error;
    fs::remove(link, error);
    fs::create_directories(fs::path(link).parent_path(), error);
    fs::create_symlink(target, link, error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
    if (c.asks) plc.t.desktop.AnswerBox(kIdYes);

    InitMainWindow(plc.session());
    WizardNext(plc.session());
    ASSERT_EQ(plc.state().wizard.wizardState, WizardState::Ready);
    WizardNext(plc.session());   // transfer
    EXPECT_TRUE(plc.state().record.updateSucceeded);
    CloseLogFile(plc.session());

    EXPECT_TRUE(fs::is_symlink(link));
    if (c.folder) {
      EXPECT_TRUE(fs::is_empty(target));
    } else {
      EXPECT_EQ(ReadFileBytes(target), "someone else's file\n");
    }
    // Said at the end: the finished page's "Not saved", or the record's own problem.
    const std::string said = UnsavedFilesText(plc.state()) + plc.state().record.runRecordProblem;
    EXPECT_NE(said.find(kLinkRefusedText), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace velunor::test
