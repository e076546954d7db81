// The backup an update saves before its transfer, in virtual time: the simulated PLC holds
// the instrument's program, a scripted operator goes through the wizard, and the root
// folder, the change list, the report and the run record show what was kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "MiniJson.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "app/RunRecord.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/Session.h"
#include "core/Sha256.h"
#include "image/BackupProof.h"
#include "update/ProgramBackup.h"

namespace velunor::test {
namespace {

constexpr int kSerial = 1234;

// The program of the instrument: its own serial number, and a leading byte that is not the
// 02 of a backup, so the backup must put its own.
SyntheticCod InstrumentProgram() {
  SyntheticCod cod;
  cod.size = 1200;
  cod.fillerSeed = 11;
  cod.serial = kSerial;
  cod.leadingByte = 0x00;
  return cod;
}

struct BackupRun {
  PlcHarness plc;
  ScriptedDesktop& desktop = plc.t.desktop;
  std::vector<std::uint8_t> instrumentFile = InstrumentProgram().Build();

  BackupRun() {
    plc.LoadProgram(instrumentFile);
    plc.state().link.portName.clear();
    WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"), AsText(FactoryProgram().Build()));
    InitMainWindow(plc.session());
  }
  SessionState& state() { return plc.state(); }
  void Next() { WizardNext(plc.session()); }
  std::string BackupFolder() { return plc.t.RootFile("backups/"); }
  JsonValue Record() {
    const auto parsed = ParseJson(state().record.runRecord);
    EXPECT_TRUE(parsed);
    return parsed ? *parsed : JsonValue{};
  }
};

TEST(ProgramBackup, FileNameIsTheUtcTime) {
  EXPECT_EQ(BackupFileName(UtcTime{2026, 12, 21, 22, 35, 0}), "20261221T223500Z.upd");
  EXPECT_EQ(BackupFileName(UtcTime{2005, 3, 5, 9, 7, 8}), "20050305T090708Z.upd");
}

// A default update saves 02 and the program the PLC held before it was replaced, with its
// proof beside it; a damaged read-back and a backup the disk refuses save nothing, say so,
// and ask the operator, whose Yes lets the update go on.
TEST(ProgramBackup, SavedBeforeTheTransferOnlyFromASoundReadBack) {
  struct Case {
    const char* name;
    bool damaged;     // every answer packet of the read-back carries a wrong check byte
    bool diskFull;    // the backup's write is refused
    const char* changeLine;   // the change list's line of the backup; empty: the saved path
  };
  const Case cases[] = {
      {"sound read-back", false, false, ""},
      {"damaged read-back", true, false,
       "Backup: none, the program read back is not whole and sound"},
      {"disk full", false, true, "Backup: none, cannot write "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackupRun r;
    r.state().options.repeatExchanges = false;
    r.plc.peer.faults.badChecksum = c.damaged;
    if (c.damaged) r.desktop.AnswerBox(kIdNo);   // the warnings question: go on
    if (c.damaged || c.diskFull) r.desktop.AnswerBox(kIdYes);   // write without a backup
    if (c.diskFull) {
      r.plc.t.files.full = [](const std::string& path) {
        return path.find("/backups/") != std::string::npos;
      };
    }
    r.Next();
    ASSERT_EQ(r.state().wizard.wizardState, WizardState::Ready);
    EXPECT_EQ(r.plc.peer.programWrites, 0);
    const std::string path = r.BackupFolder() + "1234/20050305T090700Z.upd";
    const std::string& changes = r.state().image.ChangeList;
    const std::string& report = r.state().report.ReportBody;
    if (c.changeLine[0] == '\0') {
      std::string expected = AsText(r.instrumentFile);
      expected[0] = '\x02';
      EXPECT_EQ(ReadFileBytes(path), expected);
      EXPECT_EQ(r.state().image.backupPath, path);
      const std::vector<std::uint8_t> bytes(expected.begin(), expected.end());
      EXPECT_EQ(ReadFileBytes(path + ".proof"),
                "velunor backup proof 1\nsize: 1200\nsha256: " + Sha256Hex(bytes) +
                    "\nserial: 1234\ntime: 2005-03-05T09:07:00Z\nport: /dev/ttyUSB0\nlength: 1199\nsum: " +
                    std::to_string(ProgramSumOf(bytes)) + "\n");
      EXPECT_NE(changes.find("Backup: " + path + "\r\n"), std::string::npos) << changes;
      EXPECT_NE(report.find(path), std::string::npos);
    } else {
      EXPECT_FALSE(FileExists(path));
      EXPECT_TRUE(r.state().image.backupPath.empty());
      EXPECT_NE(changes.find(c.changeLine), std::string::npos) << changes;
      EXPECT_NE(report.find("none: "), std::string::npos);
      bool logged = false;
      for (const LoggedEvent& e : r.plc.WithKey("Backup")) {
        logged = logged || e.text.rfind("none: ", 0) == 0;
      }
      EXPECT_TRUE(logged);
      ASSERT_FALSE(r.desktop.boxes.empty());
      EXPECT_EQ(r.desktop.boxes.back().caption, kNoBackupCaption);
      EXPECT_NE(r.desktop.boxes.back().text.find(r.state().image.backupProblem), std::string::npos);
    }
    if (c.diskFull) {
      EXPECT_NE(changes.find(FailingFileStore::kNoSpace), std::string::npos);
    }

    // The transfer goes on either way; the record names the backup or null.
    r.plc.peer.faults.badChecksum = false;
    r.Next();
    EXPECT_EQ(r.plc.peer.programWrites, 1);
    EXPECT_TRUE(r.state().record.updateSucceeded);
    const JsonValue record = r.Record();
    if (c.changeLine[0] == '\0') {
      EXPECT_EQ(record["backup"].text, path);
      const std::string saved = ReadFileBytes(path);
      EXPECT_EQ(record["backupSha256"].text, Sha256Hex(std::vector<std::uint8_t>(saved.begin(), saved.end())));
      // The backup stays the old program after the new one went in.
      EXPECT_NE(AsText(r.plc.peer.CodFile()), ReadFileBytes(path));
    } else {
      EXPECT_TRUE(record["backup"].IsNull());
    }
  }
}

}  // namespace
}  // namespace velunor::test
