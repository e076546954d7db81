// The instrument's production record (KVR_<serial>.COD and .htm in its model folder)
// through whole production runs in virtual time: it follows the PLC, so only a run that
// leaves the PLC ready with its program makes its files the record, an earlier record is
// kept under a number, and a run that cannot save (a full disk, a folder it cannot write)
// asks before the transfer and says which record is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "ConfigScript.h"
#include "MiniJson.h"
#include "PlcHarness.h"
#include "app/ConfigDialog.h"
#include "app/ParamDialog.h"
#include "app/RunRecord.h"
#include "app/SerialDialog.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "core/SettingNames.h"
#include "update/SaveModifiedCod.h"

namespace velunor::test {
namespace {

struct ProductionRuns {
  PlcHarness plc;
  ScriptedDesktop& desktop = plc.t.desktop;
  const std::string folder = plc.t.ProgramFile("KVR100/");

  ProductionRuns() {
    plc.LoadProgram(FactoryProgram().Build());
    plc.state().options.productionMode = true;
    // Runs follow one another on one PLC as on velunor-plc-sim: a refused write ends without
    // the break, and the next run's greeting must still be answered.
    plc.peer.blockModeUntilBreak = false;
    EnsureFolder(folder);
    WriteFileBytes(folder + "KVR_FFFF.COD", AsText(FactoryProgram().Build()));
    InitMainWindow(plc.session());
  }

  // The operator's answers in the three dialogs of one pass: DM20 is `value`.
  void ScriptDialogs(const std::string& value) {
    desktop.OnDialog(kConfigDialogTemplate, [this](DialogModel& d) {
      PlayConfigScript(d, plc.state(), "1/1/0/1/1/0/0");
    });
    desktop.OnDialog(kSerialDialogTemplate, [](DialogModel& d) {
      d.SetText(kSerialEditId, "2345");
      d.Command(kSerialNextId);
    });
    desktop.OnDialog(kParamDialogTemplate, [value](DialogModel& d) {
      d.SetText(kParamEditIdBase + 0, value);
      d.Command(kParamNextId);
    });
  }

  SessionState& state() { return plc.state(); }
  void Next() { WizardNext(plc.session()); }

  // Port page to the ready-to-transfer page (or wherever the preparation stops).
  void Prepare(const std::string& value) {
    ScriptDialogs(value);
    Next();
    desktop.portBoxText = "Anna";
    Next();
  }
  // The transfer and Finish, back on the port page.
  void TransferAndFinish() {
    Next();
    Next();
  }
  // The operator leaves at the transfer page.
  void Leave() {
    FinishOpenRun(plc.session(), "Update is not complete!");
    state().wizard.wizardState = WizardState::Finished;
    Next();
  }
  JsonValue Record() {
    const auto parsed = ParseJson(state().record.runRecord);
    EXPECT_TRUE(parsed);
    return parsed ? *parsed : JsonValue{};
  }
  std::string File(const std::string& name) { return ReadFileBytes(folder + name); }
};

std::vector<std::string> Texts(const JsonValue& array) {
  std::vector<std::string> texts;
  for (const auto& item : array.items) texts.push_back(item.text);
  return texts;
}

// What the operator typed past ISO 8859-1 ("€", Greek) is kept whole: in the settings as
// typed, in the ISO 8859-1 report as character references, in the run record in UTF-8.
TEST(ProductionRecord, TextsPastIso88591AreKeptWhole) {
  const std::string typed = "Ma\xC3\x9F \xC3\x9F\xE2\x82\xAC \xCE\x94";   // "Maß ß€ Δ"
  const std::string name = "J\xF6rg \xCE\x94";                                 // "Jörg Δ"
  ProductionRuns r;
  r.desktop.OnDialog(kConfigDialogTemplate, [&r](DialogModel& d) {
    PlayConfigScript(d, r.plc.state(), "1/1/0/1/1/0/0");
  });
  r.desktop.OnDialog(kParamDialogTemplate, [](DialogModel& d) { d.Command(kParamNextId); });
  r.desktop.OnDialog(kSerialDialogTemplate, [&typed](DialogModel& d) {
    d.SetText(kSerialEditId, "2345");
    d.SetText(kCustomerEditId, typed);
    d.SetText(kCommentEditId, typed);
    d.Command(kSerialNextId);
  });
  r.Next();
  r.desktop.portBoxText = name;
  r.Next();
  r.TransferAndFinish();
  ASSERT_EQ(r.Record()["outcome"].text, "ok");
  const std::string report = r.File("KVR_2345.htm");
  EXPECT_NE(report.find("Ma\xDF \xDF&#8364; &#916;"), std::string::npos) << report;
  EXPECT_NE(report.find("J\xF6rg &#916; on"), std::string::npos) << report;
  EXPECT_EQ(r.plc.t.settings.Get(setting::kLastCustomer), typed);
  EXPECT_EQ(r.plc.t.settings.Get(setting::kLastComment), typed);
  EXPECT_EQ(r.plc.t.settings.Get(setting::kLastOperator), name);
  EXPECT_EQ(r.Record()["operator"].text, "J\xC3\xB6rg \xCE\x94");
}

// A second run of the instrument that is cancelled at the transfer page, or whose write the
// PLC refuses, leaves the record of the first; a third run keeps it as KVR_2345.1.*.
TEST(ProductionRecord, FollowsThePlcAndKeepsTheEarlierRecord) {
  ProductionRuns r;
  r.state().options.logToFile = true;
  r.Prepare("777");
  r.TransferAndFinish();
  ASSERT_EQ(r.Record()["outcome"].text, "ok");
  const std::string firstCod = r.File("KVR_2345.COD");
  const std::string firstReport = r.File("KVR_2345.htm");
  // The report and the log name the COD file as it stands once the run has ended.
  EXPECT_NE(firstReport.find("Modified COD file saved as - " + r.folder + "KVR_2345.COD <br>"), std::string::npos);
  EXPECT_EQ(firstReport.find("pending"), std::string::npos) << firstReport;
  const std::string log = ReadFileBytes(r.plc.t.RootFile("updater.log"));
  const std::size_t lastNaming = log.rfind("KVR_2345.");
  ASSERT_NE(lastNaming, std::string::npos) << log;
  EXPECT_EQ(log.substr(lastNaming, 12), "KVR_2345.COD") << log;
  EXPECT_NE(log.find("Modified COD file saved as   - " + r.folder + "KVR_2345.COD"), std::string::npos) << log;
  ASSERT_FALSE(firstCod.empty());
  EXPECT_NE(firstReport.find("DM20"), std::string::npos);
  EXPECT_EQ(r.Record()["savedCod"].text, r.folder + "KVR_2345.COD");
  EXPECT_EQ(r.Record()["report"].text, r.folder + "KVR_2345.htm");
  EXPECT_TRUE(r.Record()["pendingCod"].IsNull());
  EXPECT_TRUE(Texts(r.Record()["unsaved"]).empty());

  struct Case { const char* name; bool refuse; const char* outcome; };
  const Case stops[] = {{"left at the transfer page", false, "cancelled"},
                        {"write refused", true, "write-error"}};
  for (const Case& c : stops) {
    SCOPED_TRACE(c.name);
    r.plc.peer.faults.refuseProgram = c.refuse;
    r.Prepare("1500");
    ASSERT_EQ(r.state().wizard.wizardState, WizardState::Ready);
    if (c.refuse) {
      r.desktop.AnswerBox(kIdOk);   // "Error during writing program to PLC!"
      r.TransferAndFinish();
    } else {
      r.Leave();
    }
    EXPECT_EQ(r.Record()["outcome"].text, c.outcome);
    EXPECT_EQ(r.File("KVR_2345.COD"), firstCod);
    EXPECT_EQ(r.File("KVR_2345.htm"), firstReport);
    EXPECT_FALSE(FileExists(r.folder + "KVR_2345.1.COD"));
    EXPECT_EQ(r.Record()["pendingCod"].text, r.folder + "KVR_2345.pending.COD");
    // A report that stays pending names the pending file.
    const std::string pendingReport = ReadFileBytes(r.Record()["report"].text);
    if (c.refuse) {
      EXPECT_NE(pendingReport.find("Modified COD file saved as - " + r.folder + "KVR_2345.pending.COD"),
                std::string::npos) << pendingReport;
    }
    EXPECT_TRUE(r.Record()["savedCod"].IsNull());
    EXPECT_NE(r.File("KVR_2345.pending.COD"), firstCod);
    EXPECT_NE(r.Record()["report"].text, r.folder + "KVR_2345.htm");
  }

  r.plc.peer.faults.refuseProgram = false;
  r.Prepare("1600");
  r.TransferAndFinish();
  ASSERT_EQ(r.Record()["outcome"].text, "ok");
  EXPECT_EQ(r.File("KVR_2345.1.COD"), firstCod);
  EXPECT_EQ(r.File("KVR_2345.1.htm"), firstReport);
  EXPECT_EQ(AsText(r.plc.peer.CodFile()), r.File("KVR_2345.COD"));
  EXPECT_FALSE(FileExists(r.folder + "KVR_2345.pending.COD"));
  EXPECT_FALSE(FileExists(r.folder + "KVR_2345.pending.htm"));
  const std::string report = r.File("KVR_2345.htm");
  EXPECT_NE(report.find("Earlier record kept as - " + r.folder + "KVR_2345.1.COD"), std::string::npos);
  EXPECT_NE(report.find("Modified COD file saved as - " + r.folder + "KVR_2345.COD"), std::string::npos);
  EXPECT_EQ(report.find("KVR_2345.pending.COD"), std::string::npos);
}

// A full disk in the model folder: the operator learns it before the transfer. No (the
// answer a box nobody answers takes) stops with "save-error" and nothing written to the
// PLC; Yes programs it, and the record says that the COD file and the report are missing,
// names neither, and keeps the earlier record aside so no older file passes for this run's.
TEST(ProductionRecord, AFullDiskIsToldBeforeTheTransfer) {
  for (const int answer : {kIdNo, kIdYes}) {
    SCOPED_TRACE(answer);
    ProductionRuns r;
    WriteFileBytes(r.folder + "KVR_2345.COD", "earlier record");
    WriteFileBytes(r.folder + "KVR_2345.htm", "earlier report");
    r.plc.t.files.full = [&r](const std::string& path) { return path.rfind(r.folder, 0) == 0; };
    r.desktop.AnswerBox(answer);
    r.Prepare("777");

    ASSERT_EQ(r.desktop.boxes.size(), 1u);
    EXPECT_EQ(r.desktop.boxes[0].caption, kCodNotSavedCaption);
    EXPECT_EQ(r.desktop.boxes[0].text, "The modified COD file could not be saved in\r\n" + r.folder +
                                           "\r\n(No space left on device).\r\n" + kCodNotSavedQuestion);
    EXPECT_EQ(r.desktop.boxes[0].buttons, MbButtons::YesNo);
    if (answer == kIdNo) {
      EXPECT_EQ(r.state().wizard.wizardState, WizardState::Finished);
      EXPECT_EQ(r.desktop.Text(ctl::kStatusLine), kCodNotSavedStatus);
      EXPECT_EQ(r.Record()["outcome"].text, "save-error");
      EXPECT_EQ(r.plc.peer.programWrites, 0);
      EXPECT_EQ(Texts(r.Record()["unsaved"]), std::vector<std::string>{"cod"});
      EXPECT_EQ(r.File("KVR_2345.COD"), "earlier record");
      EXPECT_EQ(r.File("KVR_2345.htm"), "earlier report");
    } else {
      ASSERT_EQ(r.state().wizard.wizardState, WizardState::Ready);
      r.Next();
      EXPECT_EQ(r.desktop.Text(ctl::kHeading), "Update complete successfully.");
      EXPECT_EQ(r.desktop.Text(ctl::kStatusLine),
                "PLC Ready; the modified COD file and the report were not saved");
      EXPECT_EQ(r.Record()["outcome"].text, "ok");
      EXPECT_EQ(r.plc.peer.programWrites, 1);
      EXPECT_EQ(Texts(r.Record()["unsaved"]), (std::vector<std::string>{"cod", "report"}));
      EXPECT_FALSE(FileExists(r.folder + "KVR_2345.COD"));
      EXPECT_FALSE(FileExists(r.folder + "KVR_2345.htm"));
      EXPECT_EQ(r.File("KVR_2345.1.COD"), "earlier record");
      EXPECT_EQ(r.File("KVR_2345.1.htm"), "earlier report");
      EXPECT_FALSE(r.desktop.Visible(ctl::kViewReport));   // no report of this run to show
    }
    EXPECT_TRUE(r.Record()["report"].IsNull());
    EXPECT_TRUE(r.Record()["savedCod"].IsNull());
    EXPECT_TRUE(r.Record()["pendingCod"].IsNull());
    EXPECT_FALSE(FileExists(r.folder + "KVR_2345.pending.COD"));
  }
}

// Production mode reads no program back: no backup is saved, and the report says why.
TEST(ProductionRecord, SavesNoBackupAndTheReportSaysSo) {
  ProductionRuns r;
  r.Prepare("777");
  ASSERT_EQ(r.state().wizard.wizardState, WizardState::Ready);
  r.TransferAndFinish();
  ASSERT_EQ(r.Record()["outcome"].text, "ok");
  EXPECT_TRUE(r.Record()["backup"].IsNull());
  EXPECT_FALSE(FileExists(r.plc.t.RootFile("backups")));
  EXPECT_NE(r.File("KVR_2345.htm").find("none: production mode reads no program back"),
            std::string::npos);
  EXPECT_EQ(r.state().image.ChangeList.find("Backup"), std::string::npos);
}

}  // namespace
}  // namespace velunor::test
