// The terminal program's roads on the simulated PLC in virtual time, each ending with the
// exit status of its outcome word: what a script sees, for every outcome the simulator's
// faults can bring about.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velunor::cli
