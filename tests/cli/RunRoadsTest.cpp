// The terminal program's roads on the simulated PLC in virtual time, each ending with the
// exit status of its outcome word: what a script sees, for every outcome the simulator's
// faults can bring about.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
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
#include "launch/InterruptibleLine.h"
#include "log/LogKeys.h"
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
    terminal.SetErrorOutput(err);
    terminal.SetQuietness(QuietnessOf(options));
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
  std::ostringstream err;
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


// The instrument's own program (serial number 1234) in a file without a backup's proof:
// written unchecked as forced, without the question.
void RestoreOwnProgram(Program& p) {
  SyntheticCod own;
  own.size = 1500;
  own.serial = 1234;
  p.options.restore = test::PutCodFile(p.plc.t, "own.upd", own);
  p.options.force = true;
  p.options.answers.transfer = true;
}

struct StreamCase {
  const char* name;
  std::function<void(Program&)> setUp;
  std::function<int(Program&)> road;
  bool succeeds;            // exit status 0: the last line is a verdict on standard output
  std::string lastLine;     // how the last line begins
  std::string reason;       // a failure's reason, on standard error in every quietness
  std::string asked = "";   // a question standard input answered, shown in every quietness
};

const StreamCase kStreamCases[] = {
    {"update ok", Transfer, Wizard, true, "Update complete: the new program runs in the PLC.", ""},
    {"port refused", [](Program& p) { Transfer(p); p.plc.RefuseOpen("busy"); }, Wizard, false,
     "Update failed", "Cannot Open"},
    {"silent PLC", [](Program& p) { Transfer(p); p.plc.GoSilent(); }, Wizard, false, "Update failed",
     "[x] Velunor Downloader:\nNo communication with PLC on"},
    {"program write refused", [](Program& p) { Transfer(p); p.plc.peer.faults.refuseProgram = true; },
     Wizard, false, "Update failed", "[!] Update Error:\nError during writing program to PLC!"},
    {"no restart", [](Program& p) { Transfer(p); p.plc.peer.faults.noRestart = true; }, Wizard, false,
     "Update not complete", "the PLC did not answer after the new program was started"},
    {"cancelled at the ready page", [](Program& p) { p.options.answers.yes = true; }, Wizard, false,
     "Update cancelled", "", "Transfer the program to the PLC? (t = transfer, c = cancel): (end of input)\n"},
    {"download ok", [](Program&) {}, Download, true, "Service download complete", ""},
    {"download from a silent PLC", [](Program& p) { p.plc.GoSilent(); }, Download, false,
     "Service download failed", "[!] Velunor Downloader:\nNo program received from the PLC!"},
    {"verify identical",
     [](Program& p) {
       SyntheticCod same;
       same.size = 1500;
       same.serial = 1234;
       p.options.verify = test::PutCodFile(p.plc.t, "same.cod", same);
     },
     Verify, true, "Verify: identical", ""},
    {"verify per-unit values",
     [](Program& p) {
       SyntheticCod other;
       other.size = 1500;
       other.serial = 4321;
       p.options.verify = test::PutCodFile(p.plc.t, "unit.cod", other);
     },
     Verify, true, "Verify: per-unit values differ (serial number)", ""},
    {"verify another program",
     [](Program& p) {
       SyntheticCod other;
       other.size = 1500;
       other.fillerSeed = 99;
       p.options.verify = test::PutCodFile(p.plc.t, "other.cod", other);
     },
     Verify, false, "Verify: program differs from the COD file: ", ""},
    {"verify a silent PLC",
     [](Program& p) {
       p.plc.GoSilent();
       SyntheticCod same;
       p.options.verify = test::PutCodFile(p.plc.t, "same.cod", same);
     },
     Verify, false, "Verify: the PLC's program cannot be read", ""},
    {"restore ok", RestoreOwnProgram, Restore, true, "Restore: Program restored", ""},
    {"restore of a file without its proof",
     [](Program& p) {
       SyntheticCod foreign;
       foreign.size = 1500;
       foreign.serial = 3456;
       p.options.restore = test::PutCodFile(p.plc.t, "foreign.upd", foreign);
       p.options.answers.transfer = true;
     },
     Restore, false, "Restore: Cannot restore ", "it has no proof"},
    {"restore to a refusing PLC", [](Program& p) { RestoreOwnProgram(p); p.plc.peer.faults.refuseProgram = true; },
     Restore, false, "Restore: ", ""},
};

// Where a script looks: what succeeded on standard output, ending with its verdict; a
// failure's reason and its last line on standard error. -q leaves the verdict and the errors,
// -qq the errors alone; standard error is the same in all three.
TEST(RunRoads, EachOutcomeOnItsStreamsWithEveryQuietness) {
  for (const StreamCase& c : kStreamCases) {
    std::string normalErrors;
    for (const char* quiet : {"", "-q", "-qq"}) {
      SCOPED_TRACE(std::string(c.name) + " " + quiet);
      Program program;
      c.setUp(program);
      program.options.quiet = std::string(quiet) == "-q";
      program.options.errorsOnly = std::string(quiet) == "-qq";
      const int status = program.Run(c.road);
      const std::string out = program.out.str();
      std::string err = program.err.str();
      for (const std::string& root : {program.plc.t.RootFile(""), TerminalText(program.plc.t.RootFile("")),
                                      program.plc.t.ProgramFile(""), TerminalText(program.plc.t.ProgramFile(""))}) {
        while (err.find(root) != std::string::npos) err.replace(err.find(root), root.size(), "<root>/");
      }
      ASSERT_EQ(status == 0, c.succeeds) << out << err;
      const std::string last = LastLine(c.succeeds ? out : err);
      if (!(c.succeeds && program.options.errorsOnly)) {
        EXPECT_EQ(last.substr(0, c.lastLine.size()), c.lastLine) << "out:\n" << out << "err:\n" << err;
      }
      if (c.succeeds) {
        EXPECT_EQ(err, "");
      } else {
        EXPECT_EQ(out.find(last), std::string::npos) << out;   // the failure's ending is not on the texts
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
      }
      if (program.options.quiet) {
        EXPECT_EQ(out, c.asked + (c.succeeds ? last + "\n" : "")) << out;
      }
      if (program.options.errorsOnly) {
        EXPECT_EQ(out, c.asked) << out;
      }
      if (*quiet == '\0') {
        normalErrors = err;
      } else {
        EXPECT_EQ(err, normalErrors);
      }
    }
  }
}

// A production update with every answer an option: standard input ends at once and is never
// read. The last step of the table is the signal test: a SIGTERM that comes once the record
// is written only cuts the closing short (exit 0, outcome ok, the report names the record),
// one that comes while the PLC is being started ends the run as interrupted.
struct ProductionRun : Program {
  ProductionRun() {
    plc.state().options.productionMode = true;
    folder = plc.t.ProgramFile("KVR100/");
    std::filesystem::create_directories(folder);
    test::WriteFileBytes(folder + "KVR_FFFF.COD", test::AsText(test::FactoryProgram().Build()));
    options.operatorName = "Anna";
    options.codFile = plc.t.ProgramFile("velunor-updater.cod");
    options.answers.configPages = SplitConfigAnswer("2,2,2,2,2,2,2");
    options.answers.serial = "2345";
    options.answers.customer = "ACME Labs";
    options.answers.comment = "";
    Transfer(*this);
  }
  std::string folder;
};

class SignalWhen final : public StopRequest {
 public:
  explicit SignalWhen(std::function<bool()> when) : when_(std::move(when)) {}
  int Signal() const override {
    if (signal_ == 0 && when_ && when_()) signal_ = SIGTERM;
    return signal_;
  }

 private:
  std::function<bool()> when_;
  mutable int signal_ = 0;
};

TEST(RunRoads, ProductionByOptionsAndASignalAtItsEnd) {
  struct Case {
    const char* name;
    std::function<bool(ProductionRun&)> signalWhen;   // null: no signal
    int status;
    std::string outcome;
    std::string lastLine;
  };
  const Case cases[] = {
      {"no signal", nullptr, 0, "ok", "Update complete: the new program runs in the PLC."},
      {"SIGTERM once the record is written",
       [](ProductionRun& p) { return test::FileExists(p.folder + "KVR_2345.COD"); }, 0, "ok",
       "Update complete: the new program runs in the PLC."},
      {"SIGTERM once the PLC is started, before the final check",
       [](ProductionRun& p) {
         const auto& blocks = p.plc.peer.blocksReceived;
         return blocks.size() >= 2 && blocks[blocks.size() - 2] == std::vector<std::uint8_t>{0x00, 0x01};
       },
       143, "interrupted", "Interrupted after the PLC was started"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProductionRun program;
    SignalWhen signal(c.signalWhen ? std::function<bool()>([&] { return c.signalWhen(program); })
                                   : std::function<bool()>());
    program.plc.session().AttachStopRequest(signal);
    program.terminal.SetStopRequest(signal);
    auto open = program.plc.t.ports.open;
    program.plc.t.ports.open = [&, open](const std::string& name, std::string& reason) {
      return MakeInterruptible(open(name, reason), program.plc.t.clock, signal);
    };
    int roadStatus = 0;
    program.Run([&](Program& p) {
      roadStatus = Wizard(p);
      return roadStatus;
    });
    const int status = EndProgram(program.plc.state(), program.terminal, roadStatus, signal.Signal(), kRunUpdate);
    EXPECT_EQ(status, c.status) << program.out.str() << program.err.str();
    EXPECT_EQ(program.outcome(), c.outcome);
    const std::string& last = LastLine(c.status == 0 ? program.out.str() : program.err.str());
    EXPECT_EQ(last.substr(0, c.lastLine.size()), c.lastLine) << program.out.str() << program.err.str();
    EXPECT_EQ(program.out.str().find("(end of input)"), std::string::npos) << program.out.str();
    if (c.status == 0) {
      EXPECT_EQ((program.out.str() + program.err.str()).find("not checked"), std::string::npos);
      const std::string report = test::ReadFileBytes(program.folder + "KVR_2345.htm");
      EXPECT_NE(report.find("Modified COD file saved as - " + program.folder + "KVR_2345.COD <br>"),
                std::string::npos) << report;
      EXPECT_NE(program.plc.state().record.runRecord.find("\"outcome\":\"ok\""), std::string::npos);
    }
  }
}

// A UTF-8 path as the file system's path (on Windows a plain string is read in the ANSI
// code page).
std::filesystem::path Utf8Path(const std::string& path) { return std::u8string(path.begin(), path.end()); }

void WriteUtf8Named(const std::string& path, const std::string& bytes) {
  std::ofstream(Utf8Path(path), std::ios::binary) << bytes;
}

// Names reach the system as typed on every road: a port and files whose names hold letters
// outside ISO 8859-1 open, and the lines that name them show them as typed.
TEST(RunRoads, NamesReachTheSystemAsTyped) {
  const std::string kNames[] = {"p\xC3\xB6rts", "Stra\xC3\x9F" "e", "\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE",
                                "\xE8\xA9\xA6\xE9\xA8\x93",
                                "p\xC3\xB6rts/\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE/\xE8\xA9\xA6\xE9\xA8\x93"};
  struct RoadCase {
    const char* name;
    std::function<void(Program&, const std::string& folder)> setUp;
    std::function<int(Program&)> road;
    std::string written;   // the file the road writes in the folder, "" for none
  };
  const RoadCase roads[] = {
      {"update",
       [](Program& p, const std::string& folder) {
         Transfer(p);
         WriteUtf8Named(folder + "new.cod", test::FactoryProgram().BuildString());
         p.options.codFile = folder + "new.cod";
       },
       Wizard, ""},
      {"verify",
       [](Program& p, const std::string& folder) {
         SyntheticCod same;
         same.size = 1500;
         same.serial = 1234;
         WriteUtf8Named(folder + "same.cod", same.BuildString());
         p.options.verify = folder + "same.cod";
       },
       Verify, ""},
      {"download", [](Program& p, const std::string& folder) { p.options.downloadFile = folder + "data.upd"; },
       Download, "data.upd"},
      {"restore",
       [](Program& p, const std::string& folder) {
         SyntheticCod own;
         own.size = 1500;
         own.serial = 1234;
         WriteUtf8Named(folder + "own.upd", own.BuildString());
         p.options.restore = folder + "own.upd";
         p.options.force = true;   // a file without a backup's proof
         p.options.answers.transfer = true;
       },
       Restore, ""},
  };
  for (const std::string& name : kNames) {
    for (const RoadCase& road : roads) {
      SCOPED_TRACE(name + " " + road.name);
      Program program;
      const std::string folder = program.plc.t.ProgramFile(name + "/");
      std::filesystem::create_directories(Utf8Path(folder));
      const std::string port = folder + "plc";
      program.options.port = port;
      std::vector<std::string> opened;
      auto open = program.plc.t.ports.open;
      program.plc.t.ports.open = [&opened, open](const std::string& asked, std::string& reason) {
        opened.push_back(asked);
        return open(asked, reason);
      };
      road.setUp(program, folder);
      EXPECT_EQ(program.Run(road.road), 0) << program.out.str() << program.err.str();
      EXPECT_NE(std::find(opened.begin(), opened.end(), port), opened.end());   // the bytes as typed
      if (program.options.downloadFile == std::nullopt) {
        EXPECT_NE(program.out.str().find("Port: " + TerminalText(port) + "\n"), std::string::npos) << program.out.str();
      }
      if (!road.written.empty()) {
        EXPECT_TRUE(std::filesystem::exists(Utf8Path(folder + road.written)));
        EXPECT_NE(program.out.str().find(TerminalText(folder + road.written) + "."), std::string::npos)
            << program.out.str();
      }
    }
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
        // The failure's ending, and the warning it answered, are on standard error.
        const std::string err = program.err.str();
        EXPECT_NE(LastLine(err).find(c.reason), std::string::npos) << LastLine(err);
        EXPECT_NE(LastLine(err).find(kNoBackupNextStep), std::string::npos) << LastLine(err);
        EXPECT_NE(err.find("(--yes does not answer this question)"), std::string::npos) << err;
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
