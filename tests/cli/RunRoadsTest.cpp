// The terminal program's roads on the simulated PLC in virtual time, each ending with the
// exit status of its outcome word: what a script sees, for every outcome the simulator's
// faults can bring about.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "CodTestFiles.h"
#include "PlcHarness.h"
#include "TempDir.h"
#include "app/RunRecord.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "cli/CliOptions.h"
#include "cli/RunEndings.h"
#include "cli/RunRoads.h"
#include "cli/TerminalDesktop.h"
#include "sim/SyntheticCod.h"
#include "update/RunEnding.h"

namespace velunor::cli {
namespace {

using test::PlcHarness;

// One run of the program on a simulated instrument: the terminal as its desktop, the
// autostart file beside the program, the port named on the command line.
struct Program {
  explicit Program(const std::string& input = "") : in(input), terminal(in, out, false) {
    SyntheticCod instrument;
    instrument.size = 1500;
    instrument.serial = 1234;
    plc.LoadProgram(instrument.Build());
    SyntheticCod update = test::FactoryProgram();
    test::WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"), test::AsText(update.Build()));
    plc.session().AttachDesktop(terminal);
    plc.state().link.portName.clear();
    options.port = PlcHarness::kPortName;
  }

  // The road, the run closed as the program closes it, and the program's status.
  int Run(const std::function<int(Program&)>& road) {
    InitMainWindow(plc.session());
    terminal.SetPreAnswers(options.answers);
    if (options.codFile) plc.state().options.namedCodFile = *options.codFile;
    plc.state().options.noBackup = options.run.noBackup;
    const int roadStatus = road(*this);
    plc.state().link.portHandle.reset();
    FinishOpenRun(plc.session(), kNotCompleteHeading);
    return ProgramExitStatus(plc.state(), terminal, roadStatus);
  }
  const std::string& outcome() { return plc.state().record.recordedOutcome; }

  PlcHarness plc;
  std::istringstream in;
  std::ostringstream out;
  TerminalDesktop terminal;
  NotingPortOpener ports{plc.t.ports};
  CliOptions options;
  std::ostringstream programOut;
};

int Wizard(Program& p) { return RunWizard(p.plc.session(), p.terminal, p.ports, p.options); }
int Download(Program& p) { return RunDownload(p.plc.session(), p.terminal, p.ports, p.options, p.programOut); }
int Verify(Program& p) { return RunVerify(p.plc.session(), p.terminal, p.options); }
int Restore(Program& p) { return RunRestore(p.plc.session(), p.terminal, p.options); }

std::string LastLine(const std::string& out) {
  std::string text = out;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.find_last_of('\n') + 1);
}

struct RoadCase {
  const char* name;
  std::function<void(Program&)> setUp;
  std::function<int(Program&)> road;
  std::string outcome;
  int status;
};

void Transfer(Program& p) {
  p.options.answers.yes = true;
  p.options.answers.transfer = true;
}

const RoadCase kRoadCases[] = {
    {"update ok", Transfer, Wizard, "ok", 0},
    {"left at the ready page", [](Program& p) { p.options.answers.yes = true; }, Wizard, "cancelled", 3},
    {"port refused", [](Program& p) { Transfer(p); p.plc.RefuseOpen("busy"); }, Wizard, "no-port", 4},
    // --yes answers the box of a PLC that does not answer with Retry, which ends the run.
    {"silent PLC", [](Program& p) { Transfer(p); p.plc.GoSilent(); }, Wizard, "no-communication", 5},
    {"empty COD file named",
     [](Program& p) {
       Transfer(p);
       p.options.codFile = p.plc.t.ProgramFile("empty.cod");
       test::WriteFileBytes(*p.options.codFile, "");
     },
     Wizard, "cod-file-error", 6},
    {"program write refused", [](Program& p) { Transfer(p); p.plc.peer.faults.refuseProgram = true; },
     Wizard, "write-error", 8},
    {"no restart", [](Program& p) { Transfer(p); p.plc.peer.faults.noRestart = true; }, Wizard,
     "needs-reboot", 9},
    {"download ok", [](Program&) {}, Download, "ok", 0},
    {"download from a silent PLC", [](Program& p) { p.plc.GoSilent(); }, Download, "nothing-received", 11},
    {"download into a missing folder",
     [](Program& p) { p.options.downloadFile = p.plc.t.RootFile("no/such/folder.upd"); }, Download,
     "save-error", 7},
    {"verify another program",
     [](Program& p) {
       SyntheticCod other;
       other.size = 1500;
       other.fillerSeed = 99;
       p.options.verify = test::PutCodFile(p.plc.t, "other.cod", other);
     },
     Verify, "program-differs", 10},
    {"verify a silent PLC",
     [](Program& p) {
       p.plc.GoSilent();
       SyntheticCod same;
       p.options.verify = test::PutCodFile(p.plc.t, "same.cod", same);
     },
     Verify, "cannot-be-read", 11},
};

TEST(RunRoads, EachOutcomeEndsWithItsExitStatus) {
  for (const RoadCase& c : kRoadCases) {
    SCOPED_TRACE(c.name);
    Program program;
    c.setUp(program);
    EXPECT_EQ(program.Run(c.road), c.status) << program.out.str();
    EXPECT_EQ(program.outcome(), c.outcome);
  }
}

// --download - : the program's bytes, as data.upd would hold them, on standard output.
TEST(RunRoads, DownloadToStandardOutputWritesNoFile) {
  Program program;
  program.options.downloadFile = kStandardOutputName;
  ASSERT_EQ(program.Run(Download), 0) << program.out.str();
  const std::string bytes = program.programOut.str();
  ASSERT_EQ(bytes.size(), 1500u);
  EXPECT_EQ(bytes[0], '\x02');
  EXPECT_FALSE(test::FileExists(program.plc.t.RootFile("data.upd")));
  EXPECT_NE(program.out.str().find("Service download complete: the PLC's program is in standard output."),
            std::string::npos) << program.out.str();
}

struct WayBackCase {
  const char* name;
  std::function<void(Program&)> setUp;
  std::string reason;   // on the last line of a run that stops
};

// The program about to be replaced cannot be saved: an unattended update stops before the
// write with status 7 and says why on its last line, unless --no-backup goes on.
TEST(RunRoads, NoWriteWithoutAWayBack) {
  auto backupsRefused = [](const char* refusal) {
    return [refusal](Program& p) {
      p.plc.t.files.refusal = refusal;
      p.plc.t.files.full = [](const std::string& path) { return path.find("/backups/") != std::string::npos; };
    };
  };
  const WayBackCase cases[] = {
      {"backups folder on a full disk", backupsRefused(test::FailingFileStore::kNoSpace),
       test::FailingFileStore::kNoSpace},
      {"backups folder on a read-only file system", backupsRefused(test::FailingFileStore::kReadOnly),
       test::FailingFileStore::kReadOnly},
      // Every reading of the three is damaged; --yes goes on past the warnings question.
      {"read-back failed three times", [](Program& p) { p.plc.peer.faults.badChecksum = true; },
       "the program read back is not whole and sound"},
  };
  for (const WayBackCase& c : cases) {
    for (const bool noBackup : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (noBackup ? ", --no-backup" : ""));
      Program program;
      Transfer(program);
      program.options.run.noBackup = noBackup;
      c.setUp(program);
      // The damaged reading stops mattering once the preparation is past it.
      program.plc.peer.onProgramChanged = [&program] { program.plc.peer.faults.badChecksum = false; };

      const int status = program.Run(Wizard);

      const std::string out = program.out.str();
      if (noBackup) {
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(program.outcome(), "ok");
        EXPECT_EQ(program.plc.peer.programWrites, 1);
      } else {
        EXPECT_EQ(status, 7) << out;
        EXPECT_EQ(program.outcome(), "save-error");
        EXPECT_EQ(program.plc.peer.programWrites, 0);
        EXPECT_NE(LastLine(out).find(c.reason), std::string::npos) << LastLine(out);
        EXPECT_NE(LastLine(out).find(kNoBackupNextStep), std::string::npos) << LastLine(out);
        EXPECT_NE(out.find("(--yes does not answer this question)"), std::string::npos) << out;
      }
    }
  }
}

struct AskCase {
  const char* name;
  std::string input;
  bool yes;
  bool transfer;
  int status;
};

// A restore asks before it writes, as an update does: a script says so with --transfer or
// --yes; with no input nothing is written.
TEST(RunRoads, ARestoreAsksBeforeItWrites) {
  const AskCase cases[] = {
      {"no answer, no input", "", false, false, 3},
      {"--transfer", "", false, true, 0},
      {"--yes", "", true, false, 0},
      {"typed yes", "y\n", false, false, 0},
      {"typed no", "n\n", false, false, 3},
  };
  for (const AskCase& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(c.input);
    SyntheticCod saved;
    saved.size = 1500;
    saved.serial = 1234;
    saved.fillerSeed = 3;
    const std::string path = program.plc.t.RootFile("backups/1234/20261221T223500Z.upd");
    std::filesystem::create_directories(program.plc.t.RootFile("backups/1234"));
    test::PutSavedProgram(path, saved.BuildString(), 1234);
    program.options.restore = path;
    program.options.answers.yes = c.yes;
    program.options.answers.transfer = c.transfer;

    EXPECT_EQ(program.Run(Restore), c.status) << program.out.str();
    EXPECT_EQ(program.outcome(), c.status == 0 ? "restored" : "cancelled");
    EXPECT_EQ(program.plc.peer.programWrites, c.status == 0 ? 1 : 0);
    // The program it would replace is kept either way: it was read before the question.
    EXPECT_FALSE(program.plc.state().image.backupPath.empty());
  }
}

}  // namespace
}  // namespace velunor::cli
