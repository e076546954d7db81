// Whole updates through the wizard in virtual time: the simulated PLC on the line, a
// scripted operator at the desktop. One test per road (on every line model), and one per
// way a road can end early, each checked by what the operator saw and what the PLC holds
// afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "ConfigScript.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "app/ConfigDialog.h"
#include "app/SerialDialog.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "core/SettingNames.h"
#include "image/ParamEditor.h"
#include "log/StatusTexts.h"

namespace velunor {
// Test names and messages show a line model by its name.
void PrintTo(LineModel model, std::ostream* out) { *out << LineModelName(model); }
}  // namespace velunor

namespace velunor::test {
namespace {

constexpr int kOldSerial = 1234;
constexpr std::uint16_t kOldRelay3000 = 0x1234;
constexpr std::uint16_t kOldRelay3100 = 0x0F0F;
constexpr std::uint16_t kOldT48 = 77;

std::uint16_t OldDmValue(int dm) { return static_cast<std::uint16_t>(500 + dm); }

// The instrument's program: its own serial number, DM values, relay words and T48.
SyntheticCod InstrumentProgram() {
  SyntheticCod cod;
  cod.size = 1500;
  cod.fillerSeed = 7;
  cod.serial = kOldSerial;
  for (auto& [dm, value] : cod.dms) value = OldDmValue(dm);
  cod.relay3000 = kOldRelay3000;
  cod.relay3100 = kOldRelay3100;
  cod.t48 = kOldT48;
  return cod;
}



struct Road {
  PlcHarness plc;
  ScriptedDesktop& desktop = plc.t.desktop;
  SyntheticCod instrument = InstrumentProgram();
  std::vector<std::uint8_t> instrumentFile;
  SyntheticCod fresh = FactoryProgram();
  std::vector<std::uint8_t> freshFile;

  explicit Road(LineModel line = LineModel::Packet) {
    plc.peer.SetLine(line);
    instrumentFile = instrument.Build();
    plc.LoadProgram(instrumentFile);
    freshFile = fresh.Build();
    plc.state().link.portName.clear();
    InitMainWindow(plc.session());
  }

  SessionState& state() { return plc.state(); }
  std::string AutostartFile() { return plc.t.ProgramFile("velunor-updater.cod"); }
  void PutAutostartFile() { WriteFileBytes(AutostartFile(), AsText(freshFile)); }
  void Next() { WizardNext(plc.session()); }

  // The frame the PLC received with its program write, or nothing.
  std::vector<std::uint8_t> ProgramFrame() {
    for (const auto& block : plc.peer.blocksReceived) {
      if (block.size() > 2 && block[0] == 0x30 && block[1] == 0x01) return block;
    }
    return {};
  }

  void ExpectNotComplete() {
    EXPECT_EQ(state().wizard.wizardState, WizardState::Finished);
    EXPECT_EQ(desktop.Text(ctl::kHeading), kNotCompleteHeading);
    EXPECT_EQ(desktop.Text(ctl::kNext), kFinishCaption);
    EXPECT_TRUE(desktop.Enabled(ctl::kNext));
    EXPECT_TRUE(desktop.mainWindowShown);
    EXPECT_FALSE(state().record.updateSucceeded);
    EXPECT_FALSE(UpdateSucceeded(plc.session()));
  }

  void ExpectPlcUntouched() {
    EXPECT_EQ(plc.peer.programWrites, 0);
    EXPECT_TRUE(plc.peer.running);
    EXPECT_EQ(AsText(plc.peer.CodFile()), AsText(instrumentFile));
  }

  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : desktop.boxes) texts.push_back(box.text);
    return texts;
  }
};

// Program byte offsets (COD file offsets) where the sent program differs from the file.
std::set<int> DifferingOffsets(const std::vector<std::uint8_t>& frame,
                               const std::vector<std::uint8_t>& file) {
  std::set<int> offsets;
  for (std::size_t k = 1; k < file.size(); ++k) {
    if (frame[k + 3] != file[k]) offsets.insert(static_cast<int>(k));
  }
  return offsets;
}

int Sum16(const std::vector<std::uint8_t>& file) {
  int sum = 0;
  for (std::size_t k = 1; k < file.size(); ++k) sum += file[k];
  return sum & 0xFFFF;
}

// Each road runs on every line model: the whole reply at once, byte by byte, through a
// 16550's FIFO and through a USB adapter.
class UpdateRoadOnEveryLine : public ::testing::TestWithParam<LineModel> {};
INSTANTIATE_TEST_SUITE_P(Lines, UpdateRoadOnEveryLine, ::testing::ValuesIn(kAllLineModels),
                         [](const auto& info) { return std::string(LineModelName(info.param)); });

TEST_P(UpdateRoadOnEveryLine, DefaultModeCarriesOnlyTheSerialNumber) {
  Road r(GetParam());
  r.PutAutostartFile();
  EXPECT_EQ(r.desktop.portBoxText, PlcHarness::kPortName);

  r.Next();
  ASSERT_EQ(r.state().wizard.wizardState, WizardState::Ready);
  EXPECT_EQ(r.desktop.Text(ctl::kNext), "&Transfer >");
  EXPECT_TRUE(r.desktop.Visible(ctl::kChangeListBox));
  EXPECT_EQ(r.plc.t.settings.values[setting::kLastPort], PlcHarness::kPortName);
  EXPECT_EQ(r.state().image.codFilePath, r.AutostartFile());
  EXPECT_EQ(r.plc.peer.programWrites, 0);   // nothing written while preparing

  EXPECT_FALSE(UpdateSucceeded(r.plc.session()));   // ready, not yet transferred
  r.Next();
  EXPECT_EQ(r.state().wizard.wizardState, WizardState::Finished);
  EXPECT_TRUE(r.state().record.updateSucceeded);
  EXPECT_TRUE(UpdateSucceeded(r.plc.session()));
  EXPECT_EQ(r.desktop.Text(ctl::kHeading), "Update complete successfully.");
  EXPECT_EQ(r.desktop.Text(ctl::kNext), kFinishCaption);
  EXPECT_FALSE(r.desktop.Visible(ctl::kViewReport));
  EXPECT_TRUE(r.desktop.boxes.empty()) << r.desktop.boxes.front().text;
  EXPECT_EQ(r.desktop.cursor, CursorKind::Normal);

  // The frame: head, the file's program with the serial word changed, the checksum.
  const std::vector<std::uint8_t> frame = r.ProgramFrame();
  ASSERT_EQ(frame.size(), r.freshFile.size() + 5);
  const int serialAt = r.fresh.SerialOffset();
  EXPECT_EQ(DifferingOffsets(frame, r.freshFile), (std::set<int>{serialAt + 1, serialAt + 2}));
  std::vector<std::uint8_t> patched = r.freshFile;
  patched[serialAt + 1] = kOldSerial >> 8;
  patched[serialAt + 2] = kOldSerial & 0xFF;
  const int sum = Sum16(patched);
  EXPECT_EQ(frame[frame.size() - 2], sum >> 8);
  EXPECT_EQ(frame[frame.size() - 1], sum & 0xFF);

  // The PLC runs the new program and reports the serial number after its restart.
  EXPECT_EQ(r.plc.peer.programWrites, 1);
  EXPECT_TRUE(r.plc.peer.running);
  EXPECT_EQ(AsText(r.plc.peer.CodFile()), AsText(patched));
  EXPECT_EQ(r.plc.peer.Dm(109), kOldSerial);
  EXPECT_EQ(r.plc.peer.Dm(21), SyntheticCod::DefaultDmValue(21));
  EXPECT_NE(r.state().report.ReportBody.find("Message - PLC programming complete. PLC Ready"),
            std::string::npos);

  // Finish closes the port and shows the port page again, the port free once more.
  r.Next();
  EXPECT_EQ(r.state().wizard.wizardState, WizardState::Port);
  EXPECT_FALSE(r.state().link.portHandle);
  EXPECT_EQ(r.plc.link, nullptr);
  EXPECT_EQ(r.desktop.Text(ctl::kPrompt), "Please select COM port:");
  EXPECT_EQ(r.desktop.Text(ctl::kNext), "&Next >");
  EXPECT_EQ(r.desktop.Text(ctl::kHeading), WelcomeHeading());
  EXPECT_TRUE(r.desktop.Visible(ctl::kPortBox));
  EXPECT_FALSE(r.desktop.Visible(ctl::kChangeListBox));
  EXPECT_EQ(r.desktop.portList, (std::vector<std::string>{PlcHarness::kPortName}));
}

TEST_P(UpdateRoadOnEveryLine, CarryOverModeKeepsTheInstrumentsSettings) {
  Road r(GetParam());
  r.PutAutostartFile();
  r.state().options.overwriteSettings = false;
  r.Next();
  ASSERT_EQ(r.state().wizard.wizardState, WizardState::Ready);

  // The image holds the PLC's values at every carried place.
  const auto& image = r.state().image.ProgramImage;
  auto wordAt = [&](int imageIndex) { return image[imageIndex] << 8 | image[imageIndex + 1]; };
  for (int dm : kCarriedDmNumbers) {
    SCOPED_TRACE(dm);
    EXPECT_EQ(wordAt(SyntheticCod::ImageIndex(r.fresh.DmOffset(dm)) + 1), OldDmValue(dm));
  }
  EXPECT_EQ(wordAt(SyntheticCod::ImageIndex(SyntheticCod::kT48Offset)), kOldT48);
  EXPECT_EQ(wordAt(SyntheticCod::ImageIndex(r.fresh.Relay3000Offset()) + 1), kOldRelay3000);
  EXPECT_EQ(wordAt(SyntheticCod::ImageIndex(r.fresh.Relay3100Offset()) + 1), kOldRelay3100);
  // The editable words that are not carried keep the file's values.
  EXPECT_EQ(wordAt(SyntheticCod::ImageIndex(r.fresh.DmOffset(47)) + 1),
            SyntheticCod::DefaultDmValue(47));

  r.Next();
  EXPECT_TRUE(r.state().record.updateSucceeded);
  for (int dm : kCarriedDmNumbers) EXPECT_EQ(r.plc.peer.Dm(dm), OldDmValue(dm)) << dm;
  EXPECT_EQ(r.plc.peer.Dm(100), kOldRelay3000);
  EXPECT_EQ(r.plc.peer.t48Preset, kOldT48);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(r.plc.peer.Relay(3100 + k), ((kOldRelay3100 >> k) & 1) != 0) << k;
  }
}

// The body of a report document: between the frame's rule and its end.
std::string ReportBodyOf(const std::string& document) {
  const std::size_t begin = document.find("<hr>\r");
  const std::size_t end = document.rfind("</body>");
  if (begin == std::string::npos || end == std::string::npos || end < begin) return {};
  return document.substr(begin + 5, end - begin - 5);
}

TEST_P(UpdateRoadOnEveryLine, ProductionMode) {
  Road r(GetParam());
  r.state().options.productionMode = true;
  r.plc.peer.dm[109] = 5555;   // a PLC set up in production, not another unit's number
  const std::string folder = r.plc.t.ProgramFile("KVR100/");
  EnsureFolder(folder);
  WriteFileBytes(folder + "KVR_FFFF.COD", AsText(r.freshFile));

  // Kivora 200, Mirrored, IC, Below opening, UHS, Swap, CO2.
  r.desktop.OnDialog(kConfigDialogTemplate, [&](DialogModel& d) {
    PlayConfigScript(d, r.state(), "1/1/0/1/1/0/0");
  });
  r.desktop.OnDialog(kSerialDialogTemplate, [](DialogModel& d) {
    d.SetText(kSerialEditId, "2345");
    d.SetText(kCustomerEditId, "Lab & Co");
    d.Command(kSerialNextId);
  });
  r.desktop.OnDialog(kParamDialogTemplate, [](DialogModel& d) {
    d.SetText(kParamEditIdBase + 0, "777");   // DM20
    d.Command(kParamNextId);
  });

  r.Next();
  ASSERT_EQ(r.state().wizard.wizardState, WizardState::Operator);
  EXPECT_TRUE(r.desktop.Enabled(ctl::kBack));
  r.desktop.portBoxText = "Anna";
  r.Next();
  ASSERT_EQ(r.state().wizard.wizardState, WizardState::Ready);
  EXPECT_EQ(r.desktop.dialogsRun, (std::vector<int>{kConfigDialogTemplate, kSerialDialogTemplate,
                                                   kParamDialogTemplate}));
  EXPECT_EQ(r.plc.t.settings.values[setting::kLastOperator], "Anna");
  EXPECT_EQ(r.plc.t.settings.values[setting::Operator(0)], "Anna");
  EXPECT_EQ(r.state().wizard.flagsText, "Flags = 0x40C2, 0x8020");
  EXPECT_TRUE(r.desktop.Visible(ctl::kViewReport));
  EXPECT_EQ(r.state().image.codFilePath, folder + "KVR_FFFF.COD");

  // Saved before the change list was shown, under its pending name: the COD file and the
  // preview report; the instrument's record comes only with a ready PLC.
  const std::string saved = ReadFileBytes(folder + "KVR_2345.pending.COD");
  const std::string preview = ReadFileBytes(folder + "preview.htm");
  ASSERT_FALSE(saved.empty());
  ASSERT_FALSE(preview.empty());
  EXPECT_FALSE(FileExists(folder + "KVR_2345.COD"));

  r.Next();
  EXPECT_TRUE(r.state().record.updateSucceeded);
  EXPECT_EQ(r.desktop.Text(ctl::kHeading), "Update complete successfully.");
  EXPECT_TRUE(r.desktop.Visible(ctl::kViewReport));
  EXPECT_EQ(r.plc.peer.programWrites, 1);
  EXPECT_EQ(AsText(r.plc.peer.CodFile()), saved);   // the PLC runs the saved program
  EXPECT_EQ(ReadFileBytes(folder + "KVR_2345.COD"), saved);
  EXPECT_FALSE(FileExists(folder + "KVR_2345.pending.COD"));

  // The PLC's relay words come from the configuration, its DM20 from the editor.
  EXPECT_EQ(r.plc.peer.Dm(109), 2345);
  EXPECT_EQ(r.plc.peer.Dm(100), 0x40C2);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(r.plc.peer.Relay(3100 + k), ((0x8020 >> k) & 1) != 0);
  EXPECT_EQ(r.plc.peer.Dm(20), 777);
  // The instrument's program was not read back: only the eight-command read is absent.
  EXPECT_EQ(r.plc.peer.blocksReceived.front(), (std::vector<std::uint8_t>{0x53, 0x01}));
  EXPECT_EQ(std::count_if(r.plc.peer.blocksReceived.begin(), r.plc.peer.blocksReceived.end(),
                          [](const auto& b) { return b.size() == 2 && b[0] == 0x32; }),
            0);

  // The final report holds all of the preview and more; each names the COD file as it lay
  // when it was written: the preview the pending file, the final report the record.
  const std::string report = ReadFileBytes(folder + "KVR_2345.htm");
  EXPECT_EQ(r.state().report.reportPath, folder + "KVR_2345.htm");
  ASSERT_FALSE(report.empty());
  EXPECT_NE(report.find("<title>Kivora 2345 Programming Report</title>"), std::string::npos);
  const std::string savedAs = "Modified COD file saved as - ";
  std::string previewBody = ReportBodyOf(preview);
  const std::string finalBody = ReportBodyOf(report);
  ASSERT_FALSE(previewBody.empty());
  const std::size_t previewEntry = previewBody.find(savedAs);
  ASSERT_NE(previewEntry, std::string::npos) << previewBody;
  EXPECT_EQ(previewBody.substr(previewEntry + savedAs.size()), folder + "KVR_2345.pending.COD <br> \r ");
  previewBody.resize(previewEntry);
  EXPECT_EQ(finalBody.substr(0, previewBody.size()), previewBody);
  EXPECT_NE(finalBody.find(savedAs + folder + "KVR_2345.COD <br>"), std::string::npos) << finalBody;
  EXPECT_EQ(finalBody.find("pending"), std::string::npos) << finalBody;
  EXPECT_GT(finalBody.size(), previewBody.size());
  EXPECT_NE(finalBody.find("Anna on 5.3.2005  09:07 GMT"), std::string::npos);
  // "&2. Kivora 200" with its first three characters blanked.
  EXPECT_NE(previewBody.find("<td>     Kivora 200 </td>"), std::string::npos);
  EXPECT_NE(previewBody.find("<!-- 2345 -->"), std::string::npos);
  EXPECT_NE(previewBody.find("Lab &amp; Co"), std::string::npos);
  EXPECT_NE(finalBody.find("PLC programming complete. PLC Ready"), std::string::npos);

  ViewReport(r.plc.session());
  EXPECT_EQ(r.desktop.openedDocuments, (std::vector<std::string>{folder + "KVR_2345.htm"}));

  // Finish: back to the port page, "View report" hidden again.
  r.Next();
  EXPECT_EQ(r.state().wizard.wizardState, WizardState::Port);
  EXPECT_FALSE(r.desktop.Visible(ctl::kViewReport));
}

TEST(UpdateRoad, OperatorPageBackAndKnownOperators) {
  Road r;
  r.state().options.productionMode = true;
  r.plc.t.settings.values[setting::Operator(0)] = "Anna";
  r.Next();
  ASSERT_EQ(r.state().wizard.wizardState, WizardState::Operator);
  EXPECT_EQ(r.desktop.portList, (std::vector<std::string>{"Anna"}));
  WizardBack(r.plc.session());
  EXPECT_EQ(r.state().wizard.wizardState, WizardState::Port);
  EXPECT_EQ(r.desktop.portBoxText, PlcHarness::kPortName);
  EXPECT_FALSE(r.desktop.Enabled(ctl::kBack));

  r.Next();
  r.desktop.portBoxText = "ANNA";   // other capitals: not stored again
  r.desktop.OnDialog(kConfigDialogTemplate, [](DialogModel& d) { d.Command(kConfigCancelId); });
  r.Next();
  EXPECT_EQ(r.plc.t.settings.values[setting::kLastOperator], "ANNA");
  EXPECT_EQ(r.plc.t.settings.values.count(setting::Operator(1)), 0u);
  // The configuration wizard cancelled: "User break", nothing sent to the PLC at all.
  EXPECT_EQ(r.desktop.Text(ctl::kStatusLine), kUserBreakText);
  r.ExpectNotComplete();
  EXPECT_TRUE(r.plc.Writes().empty());
  r.ExpectPlcUntouched();
}

TEST(UpdateFailure, NoGreeting) {
  Road r;
  r.PutAutostartFile();
  r.plc.GoSilent();
  r.Next();
  r.ExpectNotComplete();
  ASSERT_EQ(r.desktop.boxes.size(), 1u);
  const MessageBoxRequest& box = r.desktop.boxes[0];
  EXPECT_EQ(box.text, "No communication with PLC on /dev/ttyUSB0 ");
  EXPECT_EQ(box.caption, kAppTitle);
  EXPECT_EQ(box.buttons, MbButtons::Ok);
  EXPECT_EQ(box.icon, MbIcon::Error);
  EXPECT_EQ(box.owner, MbOwner::MainWindow);
  EXPECT_TRUE(r.plc.peer.blocksReceived.empty());
  r.ExpectPlcUntouched();
}

TEST(UpdateFailure, ErrorsWhileReadingAndYesToAbort) {
  Road r;
  r.PutAutostartFile();
  r.state().options.repeatExchanges = false;   // the single pass: the question comes at once
  r.plc.peer.AnswerNextBlockWith(RawAnswer{});   // the first block's answer never comes
  r.desktop.AnswerBox(kIdYes);
  r.Next();
  r.ExpectNotComplete();
  ASSERT_EQ(r.desktop.boxes.size(), 1u);
  const MessageBoxRequest& box = r.desktop.boxes[0];
  EXPECT_EQ(box.buttons, MbButtons::YesNo);
  EXPECT_EQ(box.icon, MbIcon::None);
  EXPECT_EQ(box.caption.rfind("1 Errors, ", 0), 0u) << box.caption;
  EXPECT_EQ(box.text.rfind("There are were errors during reading of PLC\n", 0), 0u);
  EXPECT_EQ(r.plc.Count(kUserAbortText), 1);
  r.ExpectPlcUntouched();
}

// A read-back that ends cleanly without a program (nothing but the frame) is a failed
// reading: the errors question is asked, where before it passed without one.
TEST(UpdateFailure, AReadBackWithoutAProgramAsksTheErrorsQuestion) {
  Road r;
  r.PutAutostartFile();
  r.plc.peer.program.clear();   // its answer to 32 01: 32 00 01 00 00 00 00, cleanly
  r.desktop.AnswerBox(kIdYes);
  r.Next();
  r.ExpectNotComplete();
  ASSERT_EQ(r.desktop.boxes.size(), 1u);
  EXPECT_EQ(r.desktop.boxes[0].caption, "1 Errors, 0 Warnings");
  EXPECT_EQ(r.desktop.boxes[0].text.rfind("There are were errors during reading of PLC\n", 0), 0u);
  EXPECT_EQ(r.plc.peer.programWrites, 0);
}

// After an update, a second preparation in the same process whose read-back received
// nothing must not judge the first instrument's bytes: no "identical" for it.
TEST(UpdateRoad, ASecondPreparationDoesNotJudgeTheFirstReadBack) {
  Road r;
  r.PutAutostartFile();
  r.Next();
  r.Next();
  ASSERT_TRUE(r.state().record.updateSucceeded);
  r.Next();   // Finish: the port page again
  ASSERT_EQ(r.state().wizard.wizardState, WizardState::Port);
  // The first unit now runs exactly the file's program: a whole read-back would be identical.
  r.Next();
  ASSERT_EQ(r.state().wizard.wizardState, WizardState::Ready);
  EXPECT_NE(r.state().report.ReportBody.find("New PLC program is identical to old"), std::string::npos);
  r.Next();
  r.Next();
  // The next preparation's read-back gets nothing: the errors question, answered No. (The
  // single pass: a repeated reading would get the PLC's own answer.)
  r.state().options.repeatExchanges = false;
  r.state().options.noBackup = true;   // nothing read back, so nothing to save
  for (int k = 0; k < 8; ++k) r.plc.peer.AnswerNextBlockWith(RawAnswer{});
  r.desktop.AnswerBox(kIdNo);
  r.Next();
  ASSERT_EQ(r.state().wizard.wizardState, WizardState::Ready);
  ASSERT_EQ(r.desktop.boxes.size(), 1u);
  EXPECT_EQ(r.state().report.ReportBody.find("New PLC program is identical to old"), std::string::npos);
}

// The serial question answered Cancel ends the whole preparation: nothing goes on with
// another instrument's number.
TEST(UpdateFailure, TheSerialQuestionCancelledEndsThePreparation) {
  Road r;
  SyntheticCod other = FactoryProgram();
  other.serial = 4321;   // another instrument's number in the file
  WriteFileBytes(r.AutostartFile(), AsText(other.Build()));
  r.desktop.AnswerBox(kIdCancel);
  r.Next();
  r.ExpectNotComplete();
  ASSERT_EQ(r.desktop.boxes.size(), 1u);
  EXPECT_EQ(r.desktop.boxes[0].buttons, MbButtons::YesNoCancel);
  EXPECT_EQ(r.state().record.runOutcome, "cancelled");
  r.ExpectPlcUntouched();
}

TEST(UpdateFailure, ErrorsWhileReadingAndNoGoesOnWithoutTheWarningsQuestion) {
  Road r;
  r.PutAutostartFile();
  r.state().options.repeatExchanges = false;
  r.plc.peer.AnswerNextBlockWith(RawAnswer{});
  r.desktop.AnswerBox(kIdNo);
  r.Next();
  EXPECT_EQ(r.state().wizard.wizardState, WizardState::Ready);
  ASSERT_EQ(r.desktop.boxes.size(), 1u);
  EXPECT_GT(r.state().readings.warningCount + r.state().readings.errorCount, 1);
}

TEST(UpdateFailure, WarningsWhileReadingAndYesToAbort) {
  Road r;
  r.PutAutostartFile();
  r.plc.peer.faults.badChecksum = true;
  r.desktop.AnswerBox(kIdYes);
  r.Next();
  r.ExpectNotComplete();
  ASSERT_EQ(r.desktop.boxes.size(), 1u);
  EXPECT_EQ(r.desktop.boxes[0].caption.rfind("0 Errors, ", 0), 0u);
  EXPECT_EQ(r.desktop.boxes[0].text.rfind("There are were warnings during reading of PLC\n", 0), 0u);
  r.ExpectPlcUntouched();
}

TEST(UpdateFailure, SecondGreetingFailsAndRetryEndsThePreparation) {
  for (int answer : {kIdRetry, kIdAbort, kIdIgnore}) {
    SCOPED_TRACE(answer);
    Road r;
    r.PutAutostartFile();
    // CQ, the two CRs of the first greeting, then the two of the second answered E1.
    // (The repeats would ask the second CR twice more: they are off here.)
    r.state().options.repeatExchanges = false;
    r.plc.peer.ScriptTextReplies({"CF\r\n", "CC\r\n", "CC\r\n", "E1\r\n", "E1\r\n"});
    r.desktop.AnswerBox(answer);
    r.Next();
    ASSERT_GE(r.desktop.boxes.size(), 1u);
    const MessageBoxRequest& box = r.desktop.boxes[0];
    EXPECT_EQ(box.text, "No communication with PLC on /dev/ttyUSB0 \nAbort programming?");
    EXPECT_EQ(box.buttons, MbButtons::AbortRetryIgnore);
    EXPECT_EQ(box.icon, MbIcon::Warning);
    if (answer == kIdIgnore) {
      EXPECT_EQ(r.state().wizard.wizardState, WizardState::Ready);
    } else {
      r.ExpectNotComplete();
      EXPECT_EQ(r.desktop.boxes.size(), 1u);
      r.ExpectPlcUntouched();
    }
  }
}

TEST(UpdateFailure, PlcSilentAfterTheReadBackFailsTheSecondGreeting) {
  // The first greeting left "CC" in ReplyBuffer; the two CRs of the second get no reply at
  // all, and must not pass on those old bytes.
  Road r;
  r.PutAutostartFile();
  r.state().options.repeatExchanges = false;
  r.plc.peer.ScriptTextReplies({"CF\r\n", "CC\r\n", "CC\r\n", "", ""});
  r.desktop.AnswerBox(kIdAbort);
  r.Next();
  EXPECT_EQ(r.BoxTexts(),
            (std::vector<std::string>{"No communication with PLC on /dev/ttyUSB0 \nAbort programming?"}));
  r.ExpectNotComplete();
  r.ExpectPlcUntouched();
}

TEST(UpdateFailure, SerialDialogCancelled) {
  Road r;
  r.plc.peer.dm[109] = 0;
  r.plc.peer.dm[9] = 0;
  r.PutAutostartFile();
  r.desktop.OnDialog(kSerialDialogTemplate, [](DialogModel& d) { d.Command(kSerialCancelId); });
  r.Next();
  r.ExpectNotComplete();
  EXPECT_EQ(r.desktop.dialogsRun, (std::vector<int>{kSerialDialogTemplate}));
  const auto warnings = r.plc.WithKey("S/N");
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings[0].mark, '!');
  EXPECT_EQ(warnings[0].text, "Cannot read serial number");
  EXPECT_EQ(r.desktop.Text(ctl::kStatusLine), kUserAbortText);
  r.ExpectPlcUntouched();
}

TEST(UpdateFailure, DefaultCodMissingAndCancelled) {
  Road r;
  r.state().options.productionMode = true;
  r.plc.peer.dm[109] = 5555;   // a PLC set up in production, not another unit's number
  r.desktop.OnDialog(kConfigDialogTemplate, [&](DialogModel& d) {
    PlayConfigScript(d, r.state(), "0/0/0/0/0/0/ ");
  });
  r.desktop.OnDialog(kSerialDialogTemplate, [](DialogModel& d) {
    d.SetText(kSerialEditId, "2345");
    d.Command(kSerialNextId);
  });
  r.desktop.AnswerBox(kIdCancel);
  r.Next();
  r.Next();
  r.ExpectNotComplete();
  ASSERT_EQ(r.desktop.boxes.size(), 1u);
  const MessageBoxRequest& box = r.desktop.boxes[0];
  const std::string candidate = r.plc.t.ProgramFile("KVR100/KVR_FFFF.COD");
  EXPECT_EQ(box.text, "Default COD file not found. \n\r" + candidate +
                          "\n \n\r\r Press OK to select a COD file.");
  EXPECT_EQ(box.caption, "Default COD file not found");
  EXPECT_EQ(box.buttons, MbButtons::OkCancel);
  EXPECT_EQ(box.icon, MbIcon::Question);
  const auto events = r.plc.WithKey("Default COD file not found");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, candidate);
  EXPECT_EQ(r.desktop.Text(ctl::kStatusLine), "COD file not found");
  EXPECT_TRUE(r.desktop.openFileRequests.empty());
  r.ExpectPlcUntouched();
}

TEST(UpdateFailure, OpenFileCancelled) {
  Road r;   // no autostart file beside the program
  r.desktop.AnswerOpenFile({});
  r.Next();
  r.ExpectNotComplete();
  ASSERT_EQ(r.desktop.openFileRequests.size(), 1u);
  const OpenFileRequest& request = r.desktop.openFileRequests[0];
  EXPECT_EQ(request.title, "Open COD File for 1234");
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].name, "COD File (*.COD)");
  EXPECT_EQ(request.filters[0].pattern, "*.COD");
  EXPECT_EQ(request.filters[1].name, "Updater File (*.UPD)");
  EXPECT_EQ(request.filters[1].pattern, "*.UPD");
  EXPECT_EQ(request.selectedFilter, 0);
  EXPECT_EQ(request.defaultExtension, "cod");
  EXPECT_EQ(request.initialPath, "");
  const auto events = r.plc.WithKey("OpenFileDialog Error");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "0");
  r.ExpectPlcUntouched();
}

TEST(UpdateFailure, ProgramWriteRefused) {
  Road r;
  r.PutAutostartFile();
  r.plc.peer.faults.refuseProgram = true;
  r.Next();
  ASSERT_EQ(r.state().wizard.wizardState, WizardState::Ready);
  r.Next();
  r.ExpectNotComplete();
  ASSERT_EQ(r.desktop.boxes.size(), 1u);
  const MessageBoxRequest& box = r.desktop.boxes[0];
  EXPECT_EQ(box.text,
            "Error during writing program to PLC!\nThe PLC is stopped and holds its old program "
            "(it is unchanged).\nRun the update again.");
  EXPECT_EQ(box.caption, "Update Error");
  EXPECT_EQ(box.icon, MbIcon::Warning);
  EXPECT_EQ(box.owner, MbOwner::None);
  EXPECT_EQ(r.desktop.Text(ctl::kStatusLine),
            "Write failed: the PLC is stopped and holds its old program; run the update again.");
  EXPECT_EQ(r.desktop.cursor, CursorKind::Normal);
  // The PLC stays stopped with its old program after three refusals, and the report and
  // the run record say so.
  EXPECT_FALSE(r.plc.peer.running);
  EXPECT_EQ(r.plc.peer.programWrites, 0);
  EXPECT_EQ(r.state().record.writeAttempts, 3);
  EXPECT_EQ(AsText(r.plc.peer.CodFile()), AsText(r.instrumentFile));
  EXPECT_NE(r.state().report.ReportBody.find("holds its old program"), std::string::npos);
  EXPECT_NE(r.state().record.runRecord.find(
                "\"plcState\":\"The PLC is stopped and holds its old program.\""),
            std::string::npos);
  EXPECT_NE(r.state().record.runRecord.find("\"attempts\":{\"readBack\":1,\"write\":3}"),
            std::string::npos);
  // The log file was not closed: later events still reach it.
  EXPECT_NE(r.state().report.logStream, nullptr);
}

TEST(UpdateFailure, PlcAnswersCfAfterItsRestart) {
  Road r;
  r.PutAutostartFile();
  r.plc.peer.faults.noRestart = true;
  r.Next();
  r.Next();
  r.ExpectNotComplete();
  ASSERT_EQ(r.desktop.boxes.size(), 1u);
  const MessageBoxRequest& box = r.desktop.boxes[0];
  EXPECT_EQ(box.text, "Update completed successfully! \r Please power-cycle instrument");
  EXPECT_EQ(box.caption, kAppTitle);
  EXPECT_EQ(box.icon, MbIcon::Information);
  EXPECT_EQ(box.owner, MbOwner::None);
  EXPECT_EQ(r.desktop.Text(ctl::kStatusLine), "Update complete. PLC needs reboot");
  EXPECT_EQ(r.desktop.progress, 400);
  // The program is in the PLC; the report still gets the operator line; the log is closed.
  EXPECT_EQ(r.plc.peer.programWrites, 1);
  EXPECT_NE(r.state().report.ReportBody.find("Operator -  on 5.3.2005  09:07 GMT"), std::string::npos);
  EXPECT_EQ(r.state().report.logStream, nullptr);
}

}  // namespace
}  // namespace velunor::test
