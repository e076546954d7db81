// Restore of a saved program on the simulated PLC in virtual time: the saved bytes written
// back with no patch and read back identical; refusals of another instrument's program (and
// --force), of files that are not saved programs, with nothing on the line; a PLC that
// refuses the write; a read-back afterwards that differs; the menu entry's question.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "MiniJson.h"
#include "PlcHarness.h"
#include "app/Restore.h"
#include "app/RunRecord.h"
#include "app/ServiceDownload.h"
#include "app/WizardPages.h"
#include "core/Catalog.h"
#include "core/ControlIds.h"
#include "sim/SyntheticCod.h"
#include "image/BackupProof.h"
#include "core/Sha256.h"
#include "plc/ProgramReadBack.h"
#include "plc/SerialLink.h"
#include "update/ProgramBackup.h"

namespace velunor::test {
namespace {

constexpr int kUnitSerial = 2345;

// The program the instrument ran before an update, with its own values in it.
SyntheticCod OldProgram(int serial = kUnitSerial) {
  SyntheticCod cod = FactoryProgram();
  cod.serial = static_cast<std::uint16_t>(serial);
  cod.fillerSeed = 7;
  cod.dms[21] = 321;
  cod.t48 = 250;
  return cod;
}

// The program it runs now: another program with the same serial number.
SyntheticCod NewProgram() {
  SyntheticCod cod = FactoryProgram();
  cod.serial = kUnitSerial;
  cod.fillerSeed = 42;
  return cod;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Writes the saved program as a backup would lie: backups/<serial>/<time>.upd and its proof.
std::string PutBackup(PlcHarness& plc, const std::string& bytes, int serial = kUnitSerial) {
  const std::string folder = plc.t.RootFile("backups/" + std::to_string(serial));
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/20261221T223500Z.upd";
  PutSavedProgram(path, bytes, serial);
  return path;
}

// The block the PLC received that wrote a program (30 01 ...), empty when none did.
std::vector<std::uint8_t> ProgramWriteBlock(const PlcHarness& plc) {
  for (const auto& block : plc.peer.blocksReceived) {
    if (block.size() > 4 && block[0] == 0x30 && block[1] == 0x01) return block;
  }
  return {};
}

JsonValue RunRecord(PlcHarness& plc) {
  const auto run = ParseJson(plc.state().record.runRecord);
  EXPECT_TRUE(run.has_value()) << plc.state().record.runRecord;
  return run.value_or(JsonValue{});
}

TEST(Restore, PutsTheSavedProgramBackByteForByteWithoutPatching) {
  PlcHarness plc;
  plc.LoadProgram(NewProgram().Build());
  plc.peer.dm[21] = 999;   // a value the instrument holds now; the saved program does not carry it
  const std::string saved = OldProgram().BuildString();
  const std::string path = PutBackup(plc, saved);

  const RestoreResult result = RestoreProgram(plc.session(), PlcHarness::kPortName, path, false, true);

  EXPECT_EQ(result.outcome, "restored") << result.text;
  EXPECT_EQ(RestoreExitStatus(result), 0);
  EXPECT_EQ(result.instrumentSerial, kUnitSerial);
  EXPECT_EQ(result.file.serial, kUnitSerial);
  EXPECT_EQ(result.file.savedAt, "2026-12-21 22:35:00 UTC");
  EXPECT_EQ(result.verify.verdict, VerifyVerdict::Identical);
  EXPECT_EQ(plc.peer.CodFile(), Bytes(saved));
  EXPECT_EQ(plc.peer.programWrites, 1);
  EXPECT_TRUE(plc.peer.running);
  EXPECT_EQ(plc.peer.Dm(21), 321);
  // The frame on the wire: 30 01, the program's length, the saved bytes, their 16-bit sum.
  const std::vector<std::uint8_t> block = ProgramWriteBlock(plc);
  const std::size_t n = saved.size() - 1;
  ASSERT_EQ(block.size(), n + 6);
  EXPECT_EQ(block[2], (n >> 8) & 0xFF);
  EXPECT_EQ(block[3], n & 0xFF);
  unsigned sum = 0;
  for (std::size_t k = 0; k < n; ++k) {
    EXPECT_EQ(block[4 + k], static_cast<std::uint8_t>(saved[1 + k])) << k;
    sum += static_cast<std::uint8_t>(saved[1 + k]);
  }
  EXPECT_EQ(block[4 + n] << 8 | block[5 + n], static_cast<int>(sum & 0xFFFF));

  const JsonValue run = RunRecord(plc);
  EXPECT_EQ(run["kind"].text, "restore");
  EXPECT_EQ(run["outcome"].text, "restored");
  EXPECT_EQ(run["serial"].number, kUnitSerial);
  EXPECT_EQ(run["codPath"].text, path);
  EXPECT_EQ(run["restore"]["fileSerial"].number, kUnitSerial);
  EXPECT_FALSE(run["restore"]["forced"].boolean);
  EXPECT_EQ(run["restore"]["verify"].text, "identical");
  EXPECT_FALSE(run["imageSha256"].IsNull());
  EXPECT_EQ(run["heading"].text, kRestoredText);
  EXPECT_TRUE(run["restore"]["proof"].boolean);
  ASSERT_EQ(run["changes"].items.size(), 3u);
  EXPECT_EQ(run["changes"].items[0].text, "Restore: " + path);
  EXPECT_EQ(run["changes"].items[1].text, "Serial number in the file: 2345, saved 2026-12-21 22:35:00 UTC");
  // The program it replaced is kept, as an update keeps it.
  const std::string backup = plc.t.RootFile("backups/2345/20050305T090700Z.upd");
  EXPECT_EQ(run["changes"].items[2].text, "Backup: " + backup);
  EXPECT_EQ(run["backup"].text, backup);
  ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
  EXPECT_EQ(plc.t.desktop.boxes[0].text, result.text);
  EXPECT_FALSE(plc.state().link.portHandle);
}

struct SerialCase {
  const char* name;
  SyntheticCod file;
  bool force;
  const char* outcome;
  int exitStatus;
  bool serialUnread = false;   // the PLC answers DM109 and DM9 with E1
};

TEST(Restore, AnotherInstrumentsProgramIsRefusedUnlessForced) {
  SyntheticCod noSerial = OldProgram();
  noSerial.serialForm = SerialForm::None;
  const SerialCase cases[] = {
      {"another serial number", OldProgram(3456), false, "wrong-instrument", 12},
      {"another serial number, forced", OldProgram(3456), true, "restored", 0},
      {"no serial-number instruction", noSerial, false, "wrong-instrument", 12},
      {"no serial-number instruction, forced", noSerial, true, "restored", 0},
      {"the instrument's serial number unreadable", OldProgram(), false, "wrong-instrument", 12, true},
      {"the instrument's serial number unreadable, forced", OldProgram(), true, "restored", 0, true},
      // Both reasons at once: either alone refuses.
      {"no serial-number instruction, the instrument's unreadable", noSerial, false,
       "wrong-instrument", 12, true},
      {"no serial-number instruction, the instrument's unreadable, forced", noSerial, true,
       "restored", 0, true},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    const std::vector<std::uint8_t> current = NewProgram().Build();
    plc.LoadProgram(current);
    if (c.serialUnread) plc.peer.faults.dmError = {109, 9};
    const std::string saved = c.file.BuildString();
    const std::string path = PutBackup(plc, saved, 3456);

    const RestoreResult result = RestoreProgram(plc.session(), PlcHarness::kPortName, path, c.force, true);

    EXPECT_EQ(result.outcome, c.outcome) << result.text;
    EXPECT_EQ(RestoreExitStatus(result), c.exitStatus);
    EXPECT_EQ(result.forced, c.force);
    EXPECT_EQ(plc.peer.programWrites, c.force ? 1 : 0);
    EXPECT_EQ(plc.peer.CodFile(), c.force ? Bytes(saved) : current);
    EXPECT_TRUE(plc.peer.running);
    if (!c.force) {
      // Nothing that stops or writes the PLC went on the line.
      EXPECT_TRUE(plc.peer.blocksReceived.empty());
      ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
      const std::string fileSerial = c.file.serialForm == SerialForm::None ? "(none)"
                                     : c.serialUnread                      ? "2345"
                                                                           : "3456";
      const std::string plcSerial = c.serialUnread ? kUnreadSerialText : "2345";
      EXPECT_EQ(plc.t.desktop.boxes[0].text,
                "The file holds the program of instrument " + fileSerial + "; this instrument is " +
                    plcSerial + ".\nNothing was written to the PLC.");
      // The log and the status line have it on one line.
      for (const char* key : {"Restore", "Message"}) {
        for (const auto& event : plc.WithKey(key)) {
          EXPECT_EQ(event.text.find('\n'), std::string::npos) << event.text;
        }
      }
      EXPECT_NE(plc.state().report.statusText.find(plcSerial + ". Nothing was written"), std::string::npos)
          << plc.state().report.statusText;
    }
    const JsonValue run = RunRecord(plc);
    EXPECT_EQ(run["outcome"].text, c.outcome);
    EXPECT_EQ(run["restore"]["forced"].boolean, c.force);
    EXPECT_EQ(run["imageSha256"].IsNull(), !c.force);
  }
}

struct FileCase {
  const char* name;
  std::string bytes;      // the file's content; "missing" is no file at all
  const char* problem;
};

TEST(Restore, AFileThatIsNoSavedProgramIsRefusedBeforeTheLineIsTouched) {
  std::string foreign = OldProgram().BuildString();
  foreign[0] = 0x7E;
  const FileCase cases[] = {
      {"empty", "", "the file is empty"},
      {"only the leading byte", "\x02", "the file holds no program"},
      {"wrong first byte", foreign, "the file is not a saved program: its first byte is 7E, not 02"},
      {"a COD file's text", "program text\n", "the file is not a saved program: its first byte is 70, not 02"},
      {"too large", "\x02" + std::string(19994, '\x11'),
       "the file is too large for a program: 19995 bytes, at most 19994"},
      {"missing", "missing", "the file cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    plc.LoadProgram(NewProgram().Build());
    std::string path = plc.t.RootFile("saved.upd");
    if (std::string(c.bytes) != "missing") WriteFileBytes(path, c.bytes);

    const RestoreResult result = RestoreProgram(plc.session(), PlcHarness::kPortName, path, true, true);

    EXPECT_EQ(result.file.problem, c.problem);
    EXPECT_EQ(result.outcome, "cod-file-error");
    EXPECT_EQ(RestoreExitStatus(result), 6);
    EXPECT_TRUE(plc.Writes().empty());
    EXPECT_EQ(plc.peer.programWrites, 0);
    ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
    EXPECT_EQ(plc.t.desktop.boxes[0].text,
              "Cannot restore " + path + ": " + c.problem + ".\nNothing was written to the PLC.");
    EXPECT_EQ(RunRecord(plc)["outcome"].text, "cod-file-error");
  }
}

TEST(Restore, APlcThatRefusesTheWriteEndsAsTheUpdatesWriteError) {
  PlcHarness plc;
  const std::vector<std::uint8_t> current = NewProgram().Build();
  plc.LoadProgram(current);
  plc.peer.faults.refuseProgram = true;
  const std::string path = PutBackup(plc, OldProgram().BuildString());

  const RestoreResult result = RestoreProgram(plc.session(), PlcHarness::kPortName, path, false, true);

  EXPECT_EQ(result.outcome, "write-error");
  EXPECT_EQ(RestoreExitStatus(result), 8);
  EXPECT_FALSE(result.verified);
  EXPECT_EQ(plc.peer.CodFile(), current);
  EXPECT_EQ(plc.state().record.writeAttempts, 3);
  const JsonValue run = RunRecord(plc);
  EXPECT_EQ(run["outcome"].text, "write-error");
  EXPECT_EQ(run["plcState"].text, "The PLC is stopped and holds its old program.");
  EXPECT_TRUE(run["restore"]["verify"].IsNull());
}

TEST(Restore, AReadBackThatDiffersFromTheFileIsProgramDiffers) {
  const int last = static_cast<int>(OldProgram().Build().size()) - 2;   // program index
  for (int at : {1500, 0, last}) {
    SCOPED_TRACE(at);
    PlcHarness plc;
    plc.LoadProgram(NewProgram().Build());
    // The PLC takes the write but keeps one byte of its own.
    bool changed = false;
    plc.peer.onProgramChanged = [&plc, &changed, at] {
      if (changed) return;
      changed = true;
      plc.peer.program[at] = plc.peer.program[at] == 0x00 ? 0x01 : 0x00;
    };
    const std::string path = PutBackup(plc, OldProgram().BuildString());

    const RestoreResult result = RestoreProgram(plc.session(), PlcHarness::kPortName, path, false, true);

    EXPECT_EQ(result.outcome, "program-differs") << result.text;
    EXPECT_EQ(RestoreExitStatus(result), 10);
    ASSERT_EQ(result.verify.differing.size(), 1u);
    EXPECT_EQ(result.verify.differing[0].first, at + 1);   // the COD file's offset
    EXPECT_EQ(RunRecord(plc)["restore"]["verify"].text, "program-differs");
  }
}

// The menu entry opens in the backups of the instrument last seen; the question comes
// once the PLC is read and its program saved, and names both sides.
TEST(Restore, TheMenuEntryAsksNamingBothSerialNumbersSizesAndTimes) {
  // Only Yes writes: No, and answers outside the box's buttons (a front end's Cancel, OK,
  // Ignore or nothing at all), write nothing.
  struct Answer {
    int answer;
    bool yes;
  };
  const Answer answers[] = {{kIdNo, false}, {kIdYes, true}, {kIdCancel, false}, {kIdOk, false},
                            {kIdIgnore, false}, {0, false}};
  for (const Answer& a : answers) {
    const bool yes = a.yes;
    SCOPED_TRACE(a.answer);
    PlcHarness plc;
    plc.LoadProgram(NewProgram().Build());
    const std::string saved = OldProgram().BuildString();
    const std::string path = PutBackup(plc, saved);
    plc.state().wizard.wizardState = WizardState::Port;
    plc.state().readings.serialNumber = kUnitSerial;   // an update of this instrument ran before
    plc.t.desktop.portBoxText = PlcHarness::kPortName;
    plc.t.desktop.AnswerOpenFile({true, path});
    plc.t.desktop.AnswerBox(a.answer);

    RestoreFromMenu(plc.session());

    ASSERT_EQ(plc.t.desktop.openFileRequests.size(), 1u);
    EXPECT_EQ(plc.t.desktop.openFileRequests[0].initialFolder, plc.t.RootFile("backups/2345/"));
    ASSERT_GE(plc.t.desktop.boxes.size(), 1u);
    EXPECT_EQ(plc.t.desktop.boxes[0].text,
              "Write the program saved in\n" + path +
                  "\nback to the PLC?\n\nThe file: serial number 2345, 2047 bytes, saved 2026-12-21 22:35:00 UTC"
                  "\nThe instrument: serial number 2345, " + std::to_string(NewProgram().Build().size() - 1) +
                  " bytes, read 2005-03-05 09:07:00 UTC");
    EXPECT_EQ(plc.peer.programWrites, yes ? 1 : 0);
    EXPECT_EQ(plc.peer.CodFile(), yes ? Bytes(saved) : NewProgram().Build());
    EXPECT_EQ(plc.state().record.recordedOutcome, yes ? "restored" : "cancelled");
    if (yes) {
      EXPECT_EQ(plc.t.desktop.texts[ctl::kHeading], WelcomeHeading());
      EXPECT_EQ(plc.t.desktop.texts[ctl::kStatusLine], kRestoredText);
      EXPECT_FALSE(plc.t.desktop.visible[ctl::kProgressBar]);
    }
  }
}

// The restore's own comparison is the check after its write: the update's verify after
// write, stored as on, reads nothing more and stays on for the next update.
TEST(Restore, ReadsTheProgramBackOnceEachSideOfTheWriteWithVerifyAfterWriteOn) {
  PlcHarness plc;
  plc.LoadProgram(NewProgram().Build());
  plc.state().options.verifyAfter = true;
  const std::string path = PutBackup(plc, OldProgram().BuildString());

  const RestoreResult result = RestoreProgram(plc.session(), PlcHarness::kPortName, path, false, true);

  EXPECT_EQ(result.outcome, "restored") << result.text;
  int readBacks = 0;
  for (const auto& block : plc.peer.blocksReceived)
    readBacks += block.size() >= 2 && block[0] == 0x32 && block[1] == 0x01;
  // One before the write, for the backup, and one after it, to compare.
  EXPECT_EQ(readBacks, 2);
  EXPECT_TRUE(RunRecord(plc)["verifyAfter"].IsNull());
  EXPECT_TRUE(plc.state().options.verifyAfter);
}


// The backup an update leaves of a 10,000-byte program: read back from the simulated PLC
// and saved with its proof by the update's own step; the PLC runs a newer program since.
struct MadeBackup {
  PlcHarness plc;
  std::string path;
  std::string bytes;
  std::vector<std::uint8_t> current = NewProgram().Build();

  MadeBackup() {
    // The update that saved it ran on the instrument before; its files are in this root.
    PlcHarness before;
    SyntheticCod old = OldProgram();
    old.size = 10000;
    before.LoadProgram(old.Build());
    before.state().link.portName = PlcHarness::kPortName;
    ReadProgramBack(before.session(), PlcHarness::kPortName, kReadingStepStatus);
    before.state().readings.serialNumber = kUnitSerial;
    BackUpProgram(before.session());
    const std::string made = before.state().image.backupPath;
    bytes = ReadFileBytes(made);
    path = plc.t.RootFile("backups/2345/20050305T090700Z.upd");
    std::filesystem::create_directories(plc.t.RootFile("backups/2345"));
    WriteFileBytes(path, bytes);
    WriteFileBytes(path + ".proof", ReadFileBytes(made + ".proof"));
    plc.LoadProgram(current);
  }
};

struct DamageCase {
  const char* name;
  std::function<void(MadeBackup&)> damage;
  std::string reason;
};

// A file that is not the one its proof describes, or whose program is not whole by its own
// length field and sum, or that has no proof, is refused before any byte reaches the PLC.
TEST(Restore, ADamagedOrUnprovedBackupIsRefusedBeforeTheLineIsTouched) {
  const DamageCase cases[] = {
      {"cut to 5,000 bytes", [](MadeBackup& b) { WriteFileBytes(b.path, b.bytes.substr(0, 5000)); },
       "the file is cut: 5000 bytes, its proof says 10000"},
      {"padded by one byte", [](MadeBackup& b) { WriteFileBytes(b.path, b.bytes + '\x00'); },
       "the file is longer than its proof says: 10001 bytes, not 10000"},
      {"one byte changed",
       [](MadeBackup& b) {
         std::string changed = b.bytes;
         changed[3000] = static_cast<char>(changed[3000] ^ 0x01);
         WriteFileBytes(b.path, changed);
       },
       kAlteredText},
      {"proof's length field not the program's",
       [](MadeBackup& b) {
         std::string proof = ReadFileBytes(b.path + ".proof");
         const std::size_t at = proof.find("length: 9999");
         proof.replace(at, 12, "length: 9998");
         WriteFileBytes(b.path + ".proof", proof);
       },
       "its program is not whole: 9999 bytes, its length field says 9998"},
      {"proof's sum not the program's",
       [](MadeBackup& b) {
         std::string proof = ReadFileBytes(b.path + ".proof");
         const std::size_t at = proof.find("sum: ");
         proof = proof.substr(0, at) + "sum: 0\n";
         WriteFileBytes(b.path + ".proof", proof);
       },
       "its program is not whole: its sum is "},
      {"proof no proof", [](MadeBackup& b) { WriteFileBytes(b.path + ".proof", "size: 10000\n"); },
       "its proof does not begin with \"velunor backup proof 1\""},
      {"proof removed", [](MadeBackup& b) { std::filesystem::remove(b.path + ".proof"); },
       "it has no proof ("},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    MadeBackup b;
    ASSERT_FALSE(b.path.empty());
    ASSERT_EQ(b.bytes.size(), 10000u);
    c.damage(b);

    const RestoreResult result = RestoreProgram(b.plc.session(), PlcHarness::kPortName, b.path, false, true);

    EXPECT_EQ(result.outcome, "cod-file-error") << result.text;
    EXPECT_EQ(RestoreExitStatus(result), 6);
    EXPECT_TRUE(b.plc.Writes().empty());
    EXPECT_EQ(b.plc.peer.programWrites, 0);
    EXPECT_EQ(b.plc.peer.CodFile(), b.current);
    EXPECT_EQ(result.text.rfind("Cannot restore " + b.path + ": " + c.reason, 0), 0u) << result.text;
    const JsonValue run = RunRecord(b.plc);
    EXPECT_EQ(run["outcome"].text, "cod-file-error");
    EXPECT_TRUE(run["backup"].IsNull());
  }
}

// --force writes a file that has no proof, says so and records it as forced; the verify
// afterwards holds the PLC against the bytes it checked, and the program replaced is saved.
TEST(Restore, AForcedFileWithoutAProofIsRestoredAndRecordedForced) {
  MadeBackup b;
  std::filesystem::remove(b.path + ".proof");

  const RestoreResult result = RestoreProgram(b.plc.session(), PlcHarness::kPortName, b.path, true, true);

  EXPECT_EQ(result.outcome, "restored") << result.text;
  EXPECT_TRUE(result.forced);
  EXPECT_EQ(AsText(b.plc.peer.CodFile()), b.bytes);
  const JsonValue run = RunRecord(b.plc);
  EXPECT_TRUE(run["restore"]["forced"].boolean);
  EXPECT_FALSE(run["restore"]["proof"].boolean);
  bool said = false;
  for (const JsonValue& line : run["changes"].items) said = said || line.text.find("no proof") != std::string::npos;
  EXPECT_TRUE(said);
  // The newer program it replaced is the backup now, with its proof.
  const std::string replaced = run["backup"].text;
  ASSERT_FALSE(replaced.empty());
  EXPECT_EQ(replaced, b.plc.t.RootFile("backups/2345/20050305T090700Z-2.upd"));   // beside, not over, the file
  EXPECT_EQ(ReadFileBytes(replaced), AsText(b.current));
  EXPECT_TRUE(FileExists(replaced + ".proof"));
  EXPECT_EQ(run["backupSha256"].text, Sha256Hex(b.current));
}

// The program a restore replaces is saved first; when that cannot be, nothing is written
// unless the run goes on without it.
TEST(Restore, NothingIsWrittenWhenTheProgramItReplacesCannotBeSaved) {
  for (const bool noBackup : {false, true}) {
    SCOPED_TRACE(noBackup ? "--no-backup" : "stops");
    PlcHarness plc;
    const std::vector<std::uint8_t> current = NewProgram().Build();
    plc.LoadProgram(current);
    const std::string saved = OldProgram().BuildString();
    const std::string path = PutBackup(plc, saved);
    plc.t.files.full = [](const std::string& p) { return p.find("/backups/") != std::string::npos; };
    plc.state().options.noBackup = noBackup;
    if (!noBackup) plc.t.desktop.AnswerBox(kIdNo);

    const RestoreResult result = RestoreProgram(plc.session(), PlcHarness::kPortName, path, false, true);

    EXPECT_EQ(result.outcome, noBackup ? "restored" : "save-error") << result.text;
    EXPECT_EQ(RestoreExitStatus(result), noBackup ? 0 : 7);
    EXPECT_EQ(plc.peer.programWrites, noBackup ? 1 : 0);
    EXPECT_EQ(plc.peer.CodFile(), noBackup ? Bytes(saved) : current);
    if (!noBackup) {
      EXPECT_EQ(plc.t.desktop.boxes[0].caption, kNoBackupCaption);
      EXPECT_NE(result.text.find(FailingFileStore::kNoSpace), std::string::npos) << result.text;
    }
  }
}

// Onto another instrument, forced: the question and the change list name both serial
// numbers; a No writes nothing.
TEST(Restore, TheQuestionOfAForcedRestoreNamesBothInstruments) {
  PlcHarness plc;
  plc.LoadProgram(NewProgram().Build());
  plc.t.desktop.AnswerBox(kIdNo);
  const std::string path = PutBackup(plc, OldProgram(3456).BuildString(), 3456);

  const RestoreResult result = RestoreProgram(plc.session(), PlcHarness::kPortName, path, true);

  EXPECT_EQ(result.outcome, "cancelled");
  EXPECT_EQ(plc.peer.programWrites, 0);
  ASSERT_GE(plc.t.desktop.boxes.size(), 1u);
  const std::string& question = plc.t.desktop.boxes[0].text;
  EXPECT_NE(question.find("The file: serial number 3456"), std::string::npos) << question;
  EXPECT_NE(question.find("The instrument: serial number 2345"), std::string::npos) << question;
  EXPECT_NE(question.find("Instrument 2345 gets the program of instrument 3456."), std::string::npos) << question;
  EXPECT_NE(plc.state().image.ChangeList.find("Restoring the program of instrument 3456 to instrument 2345, as forced"),
            std::string::npos);
  EXPECT_TRUE(RunRecord(plc)["restore"]["forced"].boolean);
}

// A service download is kept with its proof, so it goes back as a backup does.
TEST(Restore, AServiceDownloadGoesBackWithoutForce) {
  PlcHarness before;
  const std::vector<std::uint8_t> old = OldProgram().Build();
  before.LoadProgram(old);
  ASSERT_TRUE(RunServiceDownload(before.session(), PlcHarness::kPortName, DownloadTarget{}));
  const std::string downloaded = before.t.RootFile("data.upd");
  ASSERT_TRUE(FileExists(downloaded + ".proof"));
  // Later, the files brought to the instrument, which runs a newer program.
  PlcHarness plc;
  plc.LoadProgram(NewProgram().Build());
  const std::string path = plc.t.RootFile("data.upd");
  WriteFileBytes(path, ReadFileBytes(downloaded));
  WriteFileBytes(path + ".proof", ReadFileBytes(downloaded + ".proof"));

  const RestoreResult result = RestoreProgram(plc.session(), PlcHarness::kPortName, path, false, true);

  EXPECT_EQ(result.outcome, "restored") << result.text;
  EXPECT_FALSE(result.forced);
  EXPECT_EQ(AsText(plc.peer.CodFile()).substr(1), AsText(old).substr(1));
}

// The restore's question and its refusals read in German whole: each of the question's forms
// (another instrument's program, a file without a proof) and the proof's own reasons.
TEST(Restore, TheQuestionAndTheProofsReasonsReadInGerman) {
  RestoreFile file;
  file.programBytes = 2048;
  file.savedAt = "2026-12-21 22:35:00 UTC";
  file.serial = 2345;
  struct QuestionCase { int instrument; bool proof; int plcBytes; std::vector<const char*> shown; };
  const QuestionCase kCases[] = {
      {2345, true, 2048, {"Die Datei: Seriennummer 2345, 2048 Bytes", "Das Ger\xE4t: Seriennummer 2345, 2048 Bytes"}},
      {2346, true, -1, {"sein Programm nicht gelesen", "Ger\xE4t 2346 erh\xE4lt das Programm von Ger\xE4t 2345."}},
      {2345, false, 2048, {"Die Datei hat keinen Nachweis"}},
      {-1, false, 2048, {"Seriennummer (keine)", "Ger\xE4t (keine) erh\xE4lt", "keinen Nachweis"}},
  };
  for (const QuestionCase& c : kCases) {
    SCOPED_TRACE(c.instrument);
    RestoreFile asked = file;
    if (c.proof) asked.proof = ProofOfSavedProgram(std::vector<std::uint8_t>(2049, 0x11), 2345, file.savedAt, "/dev/ttyS0");
    const std::string english = RestoreQuestion("/srv/backups/20261221T223500Z.upd", asked, c.instrument, c.plcBytes,
                                                "2027-01-04 10:00:00 UTC");
    const std::string german = ShownText(Language::German, english);
    EXPECT_THAT(german, ::testing::StartsWith("Das gespeicherte Programm aus\n/srv/backups/20261221T223500Z.upd\n"));
    for (const char* part : c.shown) EXPECT_THAT(german, ::testing::HasSubstr(part));
    EXPECT_THAT(german, ::testing::Not(::testing::HasSubstr("serial number")));
  }

  std::vector<std::uint8_t> saved(300, 0x40);
  const BackupProof proof = ProofOfSavedProgram(saved, 2345, file.savedAt, "/dev/ttyS0");
  std::vector<std::uint8_t> cut(saved.begin(), saved.begin() + 200);
  std::vector<std::uint8_t> altered = saved;
  altered[10] ^= 0x01;
  for (const std::string& why : {CheckAgainstProof(cut, proof), CheckAgainstProof(altered, proof),
                                 ReadProofText("no heading\n").problem}) {
    SCOPED_TRACE(why);
    ASSERT_FALSE(why.empty());
    const std::string german = ShownText(Language::German, "Cannot restore /srv/a.upd: " + why + ".");
    EXPECT_THAT(german, ::testing::StartsWith("/srv/a.upd kann nicht wiederhergestellt werden: "));
    EXPECT_THAT(german, ::testing::AnyOf(::testing::HasSubstr("Nachweis"), ::testing::HasSubstr("abgeschnitten")));
  }
}

}  // namespace
}  // namespace velunor::test
