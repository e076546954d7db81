// The verify after write and the skip of a program the PLC already holds, through whole
// updates in virtual time: the simulated PLC holds the instrument's program, a scripted
// operator goes through the wizard, and what the PLC received, the pages, the boxes, the
// report and the run record show how the run ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "ConfigScript.h"
#include "MiniJson.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "app/ConfigDialog.h"
#include "app/ExitStatus.h"
#include "app/ParamDialog.h"
#include "app/SerialDialog.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "image/SerialPatch.h"
#include "update/PrepareUpdate.h"
#include "update/VerifyAfterWrite.h"

namespace velunor::test {
namespace {

constexpr int kSerial = 1234;

SyntheticCod InstrumentProgram() {
  SyntheticCod cod;
  cod.size = 1200;
  cod.fillerSeed = 11;
  cod.serial = kSerial;
  return cod;
}

// One instrument on the line; the autostart COD file is the factory program, or the very
// program the instrument holds (it is current).
struct Update {
  PlcHarness plc;
  ScriptedDesktop& desktop = plc.t.desktop;
  std::vector<std::uint8_t> instrumentFile = InstrumentProgram().Build();

  explicit Update(bool current = false) {
    plc.LoadProgram(instrumentFile);
    plc.state().link.portName.clear();
    WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"),
                   AsText(current ? instrumentFile : FactoryProgram().Build()));
    InitMainWindow(plc.session());
  }
  SessionState& state() { return plc.state(); }
  void Next() { WizardNext(plc.session()); }
  JsonValue Record() {
    const auto parsed = ParseJson(state().record.runRecord);
    EXPECT_TRUE(parsed);
    return parsed ? *parsed : JsonValue{};
  }
  // Block commands the PLC received whose first two bytes are these.
  int BlocksReceived(std::uint8_t first, std::uint8_t second) {
    int count = 0;
    for (const auto& block : plc.peer.blocksReceived) {
      count += block.size() >= 2 && block[0] == first && block[1] == second ? 1 : 0;
    }
    return count;
  }
  // From the first start of the PLC on, its answer packets carry a wrong check byte.
  void DamageAnswersAfterStart() {
    plc.peer.onProgramChanged = [this] {
      if (plc.peer.running) plc.peer.faults.badChecksum = true;
    };
  }
};

struct RangeCase {
  const char* name;
  std::vector<std::uint8_t> sent;
  std::vector<std::uint8_t> held;
  std::vector<std::pair<int, int>> ranges;
};

TEST(VerifyAfterWrite, DifferingRangesAreCodFileOffsets) {
  const RangeCase cases[] = {
      {"same bytes", {1, 2, 3}, {1, 2, 3}, {}},
      {"one byte", {1, 2, 3}, {1, 9, 3}, {{2, 2}}},
      {"a run and a lone byte", {1, 2, 3, 4, 5, 6}, {9, 9, 3, 4, 5, 9}, {{1, 2}, {6, 6}}},
      {"the PLC holds more", {1, 2}, {1, 2, 3, 4}, {{3, 4}}},
      {"the PLC holds less", {1, 2, 3}, {1}, {{2, 3}}},
      {"nothing held", {1, 2}, {}, {{1, 2}}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<int, int>> found;
    for (const OffsetRange& range : DifferingRanges(c.sent, c.held)) found.emplace_back(range.first, range.last);
    EXPECT_EQ(found, c.ranges);
  }
}

TEST(VerifyAfterWrite, TheTextNamesTheRangesInHex) {
  EXPECT_EQ(DifferingRangesText({{0x123, 0x130}, {0x400, 0x400}}),
            "Verify after write: the PLC holds other bytes at 0x0123-0x0130, 0x0400");
  std::vector<OffsetRange> many;
  for (int k = 0; k < 11; ++k) many.push_back({10 * k + 1, 10 * k + 1});
  const std::string text = DifferingRangesText(many);
  EXPECT_NE(text.find(", 0x0047 and 3 more"), std::string::npos) << text;
  EXPECT_EQ(text.find("0x0051"), std::string::npos) << text;
}

// With the verify on, the PLC is read back after its final test: a PLC that stored the image
// whole passes; one that stored another byte, or whose program comes back damaged, ends the
// run as a failed write that names the bytes and leaves the PLC's state said.
TEST(VerifyAfterWrite, JudgesWhatThePlcHoldsAfterTheWrite) {
  struct Case {
    const char* name;
    bool verify;
    int alterAt;          // the PLC stores the byte at this COD file offset changed; 0: none
    bool damagedAfter;    // its answers are damaged from its start on
    const char* outcome;
    const char* verdict;  // the record's verifyAfter; nullptr: null
    int readBacks;
    const char* cause;    // in the box, the status line, the report and the run cause
  };
  const Case cases[] = {
      {"verify off", false, 300, false, "ok", nullptr, 1, ""},
      {"sound write", true, 0, false, "ok", "same", 2, ""},
      {"altered byte", true, 300, false, "write-error", "differs", 2,
       "Verify after write: the PLC holds other bytes at 0x012C"},
      {"damaged read-back after the write", true, 0, true, "write-error", "unreadable", 2,
       kVerifyAfterUnreadableText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Update r;
    r.state().options.verifyAfter = c.verify;
    r.state().options.repeatExchanges = false;
    r.plc.peer.faults.alterProgram = c.alterAt;
    if (c.damagedAfter) r.DamageAnswersAfterStart();
    r.Next();
    ASSERT_EQ(r.state().wizard.wizardState, WizardState::Ready);
    r.Next();
    EXPECT_EQ(r.plc.peer.programWrites, 1);
    const JsonValue record = r.Record();
    EXPECT_EQ(record["outcome"].text, c.outcome);
    EXPECT_EQ(record["attempts"]["readBack"].number, c.readBacks);
    if (c.verdict == nullptr) {
      EXPECT_TRUE(record["verifyAfter"].IsNull());
    } else {
      EXPECT_EQ(record["verifyAfter"].text, c.verdict);
    }
    const bool failed = std::string(c.outcome) != "ok";
    EXPECT_EQ(r.state().record.updateSucceeded, !failed);
    EXPECT_EQ(r.desktop.Text(ctl::kHeading), failed ? kNotCompleteHeading : kSuccessHeading);
    EXPECT_EQ(ExitStatusOf(record["outcome"].text), failed ? 8 : kExitOk);
    if (!failed) {
      EXPECT_TRUE(r.desktop.boxes.empty());
      continue;
    }
    ASSERT_EQ(r.desktop.boxes.size(), 1u);
    EXPECT_NE(r.desktop.boxes[0].text.find(c.cause), std::string::npos) << r.desktop.boxes[0].text;
    EXPECT_EQ(r.state().record.runCause, c.cause);
    EXPECT_NE(r.state().report.ReportBody.find(c.cause), std::string::npos);
    EXPECT_NE(r.desktop.Text(ctl::kPrompt).find(c.cause), std::string::npos) << r.desktop.Text(ctl::kPrompt);
    EXPECT_FALSE(record["plcState"].IsNull());
    bool logged = false;
    for (const LoggedEvent& e : r.plc.WithKey("Verify after write")) logged = logged || e.mark == 'E';
    EXPECT_TRUE(logged);
  }
}

// A production run whose verify fails leaves its COD file and report under their pending
// names: the instrument's record is made only by a PLC ready with the program sent.
TEST(VerifyAfterWrite, AFailedVerifyKeepsTheProductionRecordPending) {
  PlcHarness plc;
  ScriptedDesktop& desktop = plc.t.desktop;
  const std::string folder = plc.t.ProgramFile("KVR100/");
  plc.LoadProgram(FactoryProgram().Build());
  plc.state().options.productionMode = true;
  plc.state().options.verifyAfter = true;
  plc.peer.faults.alterProgram = 40;
  EnsureFolder(folder);
  WriteFileBytes(folder + "KVR_FFFF.COD", AsText(FactoryProgram().Build()));
  InitMainWindow(plc.session());
  desktop.OnDialog(kConfigDialogTemplate, [&plc](DialogModel& d) {
    PlayConfigScript(d, plc.state(), "1/1/0/1/1/0/0");
  });
  desktop.OnDialog(kSerialDialogTemplate, [](DialogModel& d) {
    d.SetText(kSerialEditId, "2345");
    d.Command(kSerialNextId);
  });
  desktop.OnDialog(kParamDialogTemplate, [](DialogModel& d) { d.Command(kParamNextId); });
  WizardNext(plc.session());
  desktop.portBoxText = "Anna";
  WizardNext(plc.session());
  ASSERT_EQ(plc.state().wizard.wizardState, WizardState::Ready);
  WizardNext(plc.session());

  const auto record = ParseJson(plc.state().record.runRecord);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["outcome"].text, "write-error");
  EXPECT_EQ((*record)["verifyAfter"].text, "differs");
  EXPECT_EQ((*record)["pendingCod"].text, folder + "KVR_2345.pending.COD");
  EXPECT_TRUE((*record)["savedCod"].IsNull());
  EXPECT_FALSE(FileExists(folder + "KVR_2345.COD"));
  EXPECT_FALSE(FileExists(folder + "KVR_2345.htm"));
  EXPECT_NE(ReadFileBytes(folder + "KVR_2345.pending.htm").find("0x0028"), std::string::npos);
}

// The skip: a PLC that holds exactly the image is told on the transfer page whatever the
// option; with it on the run ends there, sending the PLC no stop, no write and no start and
// saving no backup; a PLC that holds another program is written as usual.
TEST(SkipIdentical, APlcThatHoldsTheImageIsNotWritten) {
  struct Case {
    const char* name;
    bool skip;
    bool current;
    const char* outcome;
  };
  const Case cases[] = {
      {"skip on, current", true, true, "already-current"},
      {"skip on, not current", true, false, "ok"},
      {"skip off, current", false, true, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Update r(c.current);
    r.state().options.skipIdentical = c.skip;
    r.Next();
    const bool skipped = std::string(c.outcome) == "already-current";
    if (skipped) {
      EXPECT_EQ(r.state().wizard.wizardState, WizardState::Finished);
      EXPECT_EQ(r.desktop.Text(ctl::kHeading), kAlreadyCurrentHeading);
      EXPECT_NE(r.desktop.Text(ctl::kPrompt).find("already holds exactly this program"), std::string::npos);
      EXPECT_NE(r.state().report.ReportBody.find(kAlreadyCurrentText), std::string::npos);
    } else {
      ASSERT_EQ(r.state().wizard.wizardState, WizardState::Ready);
      EXPECT_EQ(r.desktop.Text(ctl::kChangeListBox).rfind(kPlcHoldsImageLine, 0) == 0, c.current)
          << r.desktop.Text(ctl::kChangeListBox);
      r.Next();
    }
    EXPECT_EQ(r.plc.peer.programWrites, skipped ? 0 : 1);
    EXPECT_EQ(r.BlocksReceived(0x00, 0x00), skipped ? 0 : 1);   // stop
    EXPECT_EQ(r.BlocksReceived(0x00, 0x01), skipped ? 0 : 1);   // start
    EXPECT_TRUE(r.plc.peer.running);
    const JsonValue record = r.Record();
    EXPECT_EQ(record["outcome"].text, c.outcome);
    EXPECT_EQ(ExitStatusOf(record["outcome"].text), kExitOk);
    EXPECT_EQ(record["backup"].IsNull(), skipped);
    EXPECT_EQ(FileExists(r.plc.t.RootFile("backups/1234/")), !skipped);
    EXPECT_TRUE(r.desktop.boxes.empty());
  }
}

}  // namespace
}  // namespace velunor::test
