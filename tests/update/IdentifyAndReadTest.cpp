// The first phase of a preparation on the simulated PLC: the report header, where the
// serial number comes from, the parameters read, and what production mode leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "app/SerialDialog.h"
#include "app/ServiceDownload.h"
#include "core/ControlIds.h"
#include "update/IdentifyAndRead.h"

namespace velunor::test {
namespace {

// Each test gets a fresh simulated PLC whose program carries serial number 1234. Registers,
// faults, options and scripted answers have to be set between construction and Run(), since Run()
// goes through the whole phase in one call.
struct Identify {
  PlcHarness plc;
  Identify() {
    SyntheticCod cod;
    cod.serial = 1234;
    plc.LoadProgram(cod.Build());
  }
  bool Run() { return IdentifyAndRead(plc.session()); }
  // Did the host send this text command?
  bool Sent(const std::string& command) {
    // The whole write has to match, so the caller gives the command with its ending, as in "RD
    // DM9\r".
    for (const auto& w : plc.Writes()) {
      if (std::string(w.begin(), w.end()) == command) return true;
    }
    return false;
  }
  // Scripts one showing of the serial dialog, so a test calls it once for each time it expects the
  // dialog. The handler keeps the pointer and reads the text later, so `typed` must live until
  // then, as a string literal does.
  void AnswerSerialDialog(const char* typed) {
    plc.t.desktop.OnDialog(kSerialDialogTemplate, [typed](DialogModel& d) {
      d.SetText(kSerialEditId, typed);
      d.Command(kSerialNextId);
    });
  }
};

TEST(IdentifyAndRead, ReportHeaderAndAutostartPath) {
  Identify r;
  r.plc.state().report.ReportBody = "left over";
  r.plc.state().record.updateSucceeded = true;
  r.plc.state().image.paramCount = 5;
  ASSERT_TRUE(r.Run());
  const std::string program = r.plc.t.ProgramFile("velunor-updater");
  // rfind with position 0 can match nowhere but at the start, so a result of 0 also proves that
  // "left over" no longer stands in front.
  EXPECT_EQ(r.plc.state().report.ReportBody.rfind("Utilty - " + program + " Ver - 4.7.0.0 <br> \r "
                                           "<!--  on 5.3.2005  09:07 GMT --><h3> Kivora "
                                           "Configuration </h3>\r",
                                           0),
            0u)
      << r.plc.state().report.ReportBody.substr(0, 300);
  EXPECT_FALSE(r.plc.state().record.updateSucceeded);
  EXPECT_EQ(r.plc.state().image.paramCount, 0);
  EXPECT_EQ(r.plc.state().image.exeDrive, "");
  EXPECT_EQ(r.plc.state().image.exeFolder, r.plc.t.programDir.path());
  EXPECT_EQ(r.plc.state().image.autostartPath, program + ".cod");
  // Eight empty rows of the configuration summary outside production mode, no table end.
  const std::string& body = r.plc.state().report.ReportBody;
  std::size_t rows = 0;
  for (std::size_t at = body.find("<tr> </tr>\r"); at != std::string::npos;
       at = body.find("<tr> </tr>\r", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 8u);
  EXPECT_EQ(body.find("</table>"), std::string::npos);
}

TEST(IdentifyAndRead, StatusLineSteps) {
  Identify r;
  ASSERT_TRUE(r.Run());
  const auto& history = r.plc.t.desktop.statusHistory;
  const std::vector<std::string> steps = {
      "Detecting serial number...", "Step 1/2. Reading PLC program...",
      "0 Errors, 0 Warnings",       "Starting step 2/2...",
      "System with S/N: 1234 detected"};
  // The search for each step begins where the previous one was found, so the steps must come in
  // this order, though other status lines may stand between them. Once a step is missing, `at` is
  // at the end and the later steps fail too.
  auto at = history.begin();
  for (const auto& step : steps) {
    at = std::find(at, history.end(), step);
    EXPECT_NE(at, history.end()) << step;
  }
  EXPECT_TRUE(r.plc.state().link.portHandle);
  EXPECT_TRUE(r.plc.t.desktop.dialogsRun.empty());
  // The exchange ends with CQ.
  const auto writes = r.plc.Writes();
  EXPECT_EQ(std::string(writes.back().begin(), writes.back().end()), "CQ\r");
  // The reading step leaves nothing behind: a service download afterwards saves data.upd.
  EXPECT_EQ(DownloadToDataUpd(r.plc.session(), PlcHarness::kPortName), DownloadResult::Written);
  EXPECT_EQ(r.plc.t.desktop.statusHistory.back(), "Download complete");
}

// One row sets up the PLC and the operator, then tells the outcome. The lengths of `typed` and
// `answers` are expectations as well: the dialog must be shown, and the question asked, just that
// many times.
struct SerialCase {
  const char* name;
  int dm109;            // -1: the PLC answers E1
  int dm9;
  bool assignSerial;
  std::vector<const char*> typed;   // each time the dialog is shown, what is typed
  std::vector<int> answers;         // to "The PLC reports serial number ...; use ...?"
  bool readsDm9;
  int serial;
};

const SerialCase kSerialCases[] = {
    {"DM109 holds the number", 1234, 0, false, {}, {}, false, 1234},
    {"DM109 reads 0, DM9 holds it", 0, 1234, false, {}, {}, true, 1234},
    {"DM109 unreadable: DM9 is not tried", -1, 1234, false, {"4321"}, {}, false, 4321},
    {"9999 is accepted", 9999, 0, false, {}, {}, false, 9999},
    {"10000 asks", 10000, 0, false, {"4321"}, {}, false, 4321},
    {"both 0 ask", 0, 0, false, {"4321"}, {}, true, 4321},
    {"assign serial number always asks; the PLC's own number is not questioned", 1234, 0, true,
     {"1234"}, {}, false, 1234},
    {"another number than the PLC's real one is used after Yes", 1234, 0, true, {"4321"},
     {kIdYes}, false, 4321},
    {"No shows the dialog again", 1234, 0, true, {"4321", "1234"}, {kIdNo}, false, 1234},
    // Only Yes takes the typed number: an answer outside the box's buttons is a No.
    {"Cancel, outside the box, shows the dialog again", 1234, 0, true, {"4321", "1234"},
     {kIdCancel}, false, 1234},
    {"OK, outside the box, shows the dialog again", 1234, 0, true, {"4321", "1234"}, {kIdOk},
     false, 1234},
    {"no answer at all shows the dialog again", 1234, 0, true, {"4321", "1234"}, {0}, false, 1234},
    {"a placeholder in the PLC is not questioned", 5555, 0, true, {"4321"}, {}, false, 4321},
    {"nor 5999", 5999, 0, true, {"4321"}, {}, false, 4321},
};

TEST(IdentifyAndRead, SerialNumber) {
  for (const auto& c : kSerialCases) {
    SCOPED_TRACE(c.name);
    Identify r;
    // -1 becomes a read fault, because cast to a 16-bit register it would be 65535, a readable
    // value.
    if (c.dm109 < 0) {
      r.plc.peer.faults.dmError.insert(109);
    } else {
      r.plc.peer.dm[109] = static_cast<std::uint16_t>(c.dm109);
    }
    r.plc.peer.dm[9] = static_cast<std::uint16_t>(c.dm9);
    r.plc.state().options.assignSerial = c.assignSerial;
    for (const char* typed : c.typed) r.AnswerSerialDialog(typed);
    for (int answer : c.answers) r.plc.t.desktop.AnswerBox(answer);
    ASSERT_TRUE(r.Run());
    EXPECT_EQ(r.plc.state().readings.serialNumber, c.serial);
    EXPECT_EQ(r.plc.t.desktop.dialogsRun.size(), c.typed.size());
    const auto& boxes = r.plc.t.desktop.boxes;
    ASSERT_EQ(boxes.size(), c.answers.size());
    for (const auto& box : boxes) {
      // The text is fixed to 1234 and 4321, so a new row that expects the question has to use this
      // pair.
      EXPECT_EQ(box.text, "The PLC reports serial number 1234; use 4321?");
      EXPECT_EQ(box.buttons, MbButtons::YesNo);
      EXPECT_EQ(box.safeAnswer, kIdNo);
    }
    EXPECT_EQ(r.Sent("RD DM9\r"), c.readsDm9);
    EXPECT_TRUE(r.plc.t.desktop.mainWindowShown);
  }
}

TEST(IdentifyAndRead, ParametersAndAFailedDmRead) {
  Identify r;
  // Each register gets three times its own number, so a value stored under the wrong DM shows.
  // DM25 answers with an error and must come back as -1, which no 16-bit register can hold, while
  // the other reads still succeed.
  for (int dm : kCarriedDmNumbers) r.plc.peer.dm[dm] = static_cast<std::uint16_t>(dm * 3);
  r.plc.peer.faults.dmError.insert(25);
  r.plc.peer.dm[100] = 0xBEEF;
  // The first and last relay of the word, with 3100 + k at bit k: 0x0001 and 0x8000 give the
  // 0x8001 expected below.
  r.plc.peer.relays[3100] = true;
  r.plc.peer.relays[3115] = true;
  r.plc.peer.t48Preset = 321;
  ASSERT_TRUE(r.Run());
  for (const DmValue& entry : r.plc.state().readings.carriedDms) {
    EXPECT_EQ(entry.value, entry.dm == 25 ? -1 : entry.dm * 3) << entry.dm;
  }
  EXPECT_EQ(r.plc.state().readings.plcWord3000, 0xBEEF);
  EXPECT_EQ(r.plc.state().readings.plcWord3100, 0x8001);
  EXPECT_EQ(r.plc.state().readings.t48Preset, 321);
}

TEST(IdentifyAndRead, ProductionLeavesOutTheReadBackAndAlwaysAsks) {
  Identify r;
  r.plc.state().options.productionMode = true;
  // Starts as false so that the check after Run() proves production mode turns it on.
  r.plc.state().options.overwriteSettings = false;
  r.plc.t.desktop.OnDialog(kConfigDialogTemplate, [](DialogModel& d) {
    d.ClickRadio(kConfigRadioIds[1]);   // Kivora 200
    d.Command(kConfigNextId);
    d.Command(kConfigCancelId);   // then Cancel on the handler page
  });
  EXPECT_FALSE(r.Run());
  EXPECT_TRUE(r.plc.state().options.assignSerial);
  EXPECT_TRUE(r.plc.state().options.overwriteSettings);
  EXPECT_TRUE(r.plc.Writes().empty());   // cancelled before the port was opened
  EXPECT_FALSE(r.plc.t.desktop.mainWindowShown);

  Identify p;
  p.plc.state().options.productionMode = true;
  p.plc.peer.dm[109] = 5555;   // a PLC set up in production, not another unit's number
  p.plc.t.desktop.OnDialog(kConfigDialogTemplate, [](DialogModel& d) {
    // Five pages need five Next commands: one here on page 0, two in the loop for pages 4 and 5
    // with their first choice, and two more for pages 6 and 7.
    d.ClickRadio(kConfigRadioIds[5]);   // QPX: pages 0, 4, 5, 6, 7
    d.Command(kConfigNextId);
    for (int k = 0; k < 2; ++k) {
      d.ClickRadio(kConfigRadioIds[0]);
      d.Command(kConfigNextId);
    }
    d.Command(kConfigNextId);
    d.Command(kConfigNextId);
  });
  p.AnswerSerialDialog("2345");
  ASSERT_TRUE(p.Run());
  EXPECT_EQ(p.plc.state().readings.serialNumber, 2345);
  EXPECT_EQ(p.plc.t.desktop.dialogsRun,
            (std::vector<int>{kConfigDialogTemplate, kSerialDialogTemplate}));
  for (const auto& block : p.plc.peer.blocksReceived) EXPECT_NE(block.front(), 0x32);
  EXPECT_NE(std::find(p.plc.t.desktop.statusHistory.begin(), p.plc.t.desktop.statusHistory.end(),
                      "0 Errors, 0 Warnings"),
            p.plc.t.desktop.statusHistory.end());
  EXPECT_NE(p.plc.state().report.ReportBody.find("<td> Kivora model </td>    <td>     QPX </td>"),
            std::string::npos);
}

TEST(IdentifyAndRead, PortThatCannotBeOpened) {
  Identify r;
  // The refusal must be set before Run(), which then returns false without a message box and
  // leaves no port handle.
  r.plc.RefuseOpen("not found or unplugged");
  EXPECT_FALSE(r.Run());
  EXPECT_TRUE(r.plc.t.desktop.boxes.empty());
  EXPECT_FALSE(r.plc.state().link.portHandle);
}

}  // namespace
}  // namespace velunor::test
