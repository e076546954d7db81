// runs.jsonl after whole updates in virtual time: a default update, a production update and
// one the PLC refused, appended by one session to one root folder and read back with a JSON
// parser; and a record that cannot be written, which must not stop the update.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "ConfigScript.h"
#include "MiniJson.h"
#include "PlcHarness.h"
#include "TestSession.h"
#include "sim/SyntheticCod.h"
#include "app/ConfigDialog.h"
#include "app/ParamDialog.h"
#include "app/RunRecord.h"
#include "app/SerialDialog.h"
#include "app/ServiceDownload.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "core/Sha256.h"
#include "image/ParamEditor.h"

namespace velunor::test {
namespace {

constexpr int kInstrumentSerial = 1234;

struct Recorded {
  PlcHarness plc;
  std::vector<std::uint8_t> freshFile = FactoryProgram().Build();

  Recorded() {
    SyntheticCod instrument;
    instrument.size = 1500;
    instrument.fillerSeed = 7;
    instrument.serial = kInstrumentSerial;
    plc.LoadProgram(instrument.Build());
    InitMainWindow(plc.session());
    WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"), AsText(freshFile));
    EnsureFolder(plc.t.ProgramFile("KVR100/"));
    WriteFileBytes(plc.t.ProgramFile("KVR100/KVR_FFFF.COD"), AsText(freshFile));
  }

  // Port page to finished page; Finish pressed afterwards.
  void Update(const std::string& operatorName = "") {
    plc.t.desktop.portBoxText = PlcHarness::kPortName;
    WizardNext(plc.session());
    if (!operatorName.empty()) {
      plc.t.desktop.portBoxText = operatorName;
      WizardNext(plc.session());
    }
    if (plc.state().wizard.wizardState == WizardState::Ready) WizardNext(plc.session());
    WizardNext(plc.session());
  }

  void ScriptProduction() {
    plc.peer.dm[109] = 5555;   // a PLC set up in production, not another unit's number
    plc.t.desktop.OnDialog(kConfigDialogTemplate, [this](DialogModel& d) {
      PlayConfigScript(d, plc.state(), "1/1/0/1/1/0/0");
    });
    plc.t.desktop.OnDialog(kSerialDialogTemplate, [](DialogModel& d) {
      d.SetText(kSerialEditId, "2345");
      d.SetText(kCustomerEditId, "Caf\xE9 & Co");   // ISO 8859-1, as typed
      d.Command(kSerialNextId);
    });
    plc.t.desktop.OnDialog(kParamDialogTemplate, [](DialogModel& d) {
      d.SetText(kParamEditIdBase + 0, "777");
      d.Command(kParamNextId);
    });
  }

  std::vector<std::string> Lines() {
    std::istringstream text(ReadFileBytes(plc.t.RootFile(kRunsFileName)));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  std::string FrameHash(int write) {
    int seen = 0;
    for (const auto& block : plc.peer.blocksReceived) {
      if (block.size() > 2 && block[0] == 0x30 && block[1] == 0x01 && seen++ == write) {
        return Sha256Hex(block);
      }
    }
    return "none";
  }
};

TEST(RunRecord, DefaultProductionAndFailedUpdates) {
  Recorded r;
  r.Update();
  const std::string defaultFrame = r.FrameHash(0);

  r.plc.state().options.productionMode = true;
  r.ScriptProduction();
  r.Update("Anna");
  const std::string productionFrame = r.FrameHash(1);

  r.plc.state().options.productionMode = false;
  r.plc.state().options.assignSerial = false;   // production mode turned it on
  r.plc.peer.faults.refuseProgram = true;
  r.Update();

  const std::vector<std::string> lines = r.Lines();
  ASSERT_EQ(lines.size(), 3u);
  std::vector<JsonValue> runs;
  for (const auto& line : lines) {
    auto parsed = ParseJson(line);
    ASSERT_TRUE(parsed) << line;
    runs.push_back(*parsed);
  }
  const std::regex iso("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ");
  const std::string fileHash = Sha256Hex(r.freshFile);
  for (const JsonValue& run : runs) {
    EXPECT_EQ(run["kind"].text, "update");
    EXPECT_TRUE(std::regex_match(run["start"].text, iso)) << run["start"].text;
    EXPECT_TRUE(std::regex_match(run["end"].text, iso)) << run["end"].text;
    EXPECT_GT(run["durationMs"].number, 1000);   // virtual time: the update's pauses
    EXPECT_EQ(run["port"].text, PlcHarness::kPortName);
    EXPECT_EQ(run["version"].text, "4.7.0.0");
    EXPECT_EQ(run["codSize"].number, static_cast<double>(r.freshFile.size()));
    EXPECT_EQ(run["codSha256"].text, fileHash);
    EXPECT_EQ(run["errors"].kind, JsonValue::Kind::Number);
    EXPECT_EQ(run["warnings"].kind, JsonValue::Kind::Number);
    EXPECT_EQ(run["changes"].kind, JsonValue::Kind::Array);
    EXPECT_EQ(run["replaced"].kind, JsonValue::Kind::Array);
    for (const JsonValue& change : run["changes"].items) {
      EXPECT_EQ(change.text.find("Press"), std::string::npos) << change.text;   // a hint, no change
    }
  }

  const JsonValue& first = runs[0];
  EXPECT_EQ(first["outcome"].text, "ok");
  EXPECT_EQ(first["heading"].text, kSuccessHeading);
  EXPECT_EQ(first["serial"].number, kInstrumentSerial);
  EXPECT_FALSE(first["mode"]["production"].boolean);
  EXPECT_TRUE(first["mode"]["overwriteSettings"].boolean);
  EXPECT_EQ(first["codPath"].text, r.plc.t.ProgramFile("velunor-updater.cod"));
  EXPECT_EQ(first["imageSha256"].text, defaultFrame);
  EXPECT_TRUE(first["report"].IsNull() || first["report"].kind == JsonValue::Kind::String);

  const JsonValue& production = runs[1];
  EXPECT_EQ(production["outcome"].text, "ok");
  EXPECT_TRUE(production["mode"]["production"].boolean);
  EXPECT_EQ(production["operator"].text, "Anna");
  EXPECT_EQ(production["serial"].number, 2345);
  EXPECT_EQ(production["imageSha256"].text, productionFrame);
  EXPECT_NE(production["imageSha256"].text, first["imageSha256"].text);
  EXPECT_FALSE(production["changes"].items.empty());
  EXPECT_EQ(production["report"].text, r.plc.t.ProgramFile("KVR100/KVR_2345.htm"));

  const JsonValue& failed = runs[2];
  EXPECT_EQ(failed["outcome"].text, "write-error");
  EXPECT_EQ(failed["heading"].text, kNotCompleteHeading);
  EXPECT_EQ(failed["serial"].number, 2345);
  EXPECT_FALSE(failed["imageSha256"].IsNull());   // sent, and refused
}

// A COD file far larger than any program (a sparse file of 64 MiB) is refused by its size,
// and the record gives that size without reading the file for its hash.
TEST(RunRecord, AnOversizedCodFileIsNotReadForTheRecord) {
  Recorded r;
  const std::string cod = r.plc.t.ProgramFile("velunor-updater.cod");
  std::filesystem::resize_file(cod, 64u << 20);
  r.Update();
  const auto run = ParseJson(r.Lines().back());
  ASSERT_TRUE(run);
  EXPECT_EQ((*run)["outcome"].text, "cod-file-error");
  EXPECT_EQ((*run)["codSize"].number, 64u << 20);
  EXPECT_TRUE((*run)["codSha256"].IsNull());
}

// A service download after an update in the same session: its record names data.upd and
// its hash, and carries nothing of the update before it.
TEST(RunRecord, ADownloadRecordNamesDataUpdAndNothingOfTheEarlierUpdate) {
  Recorded r;
  r.plc.state().options.overwriteSettings = true;
  r.plc.peer.dm[22] = 1500;   // a default update then replaces a setting
  r.Update();
  ASSERT_TRUE(RunServiceDownload(r.plc.session(), PlcHarness::kPortName));

  const std::vector<std::string> lines = r.Lines();
  ASSERT_EQ(lines.size(), 2u);
  const auto update = ParseJson(lines[0]);
  const auto download = ParseJson(lines[1]);
  ASSERT_TRUE(update && download);
  EXPECT_FALSE((*update)["replaced"].items.empty());
  EXPECT_EQ((*download)["kind"].text, "download");
  EXPECT_EQ((*download)["codPath"].text, r.plc.t.RootFile("data.upd"));
  const std::string written = ReadFileBytes(r.plc.t.RootFile("data.upd"));
  EXPECT_EQ((*download)["codSize"].number, static_cast<double>(written.size()));
  EXPECT_EQ((*download)["codSha256"].text,
            Sha256Hex(std::vector<std::uint8_t>(written.begin(), written.end())));
  EXPECT_EQ((*download)["serial"].number, 0);
  EXPECT_TRUE((*download)["changes"].items.empty());
  EXPECT_TRUE((*download)["replaced"].items.empty());
  EXPECT_TRUE((*download)["report"].IsNull());
  EXPECT_TRUE((*download)["imageSha256"].IsNull());
}

// An update that ends before it loads its COD file (the PLC silent) changed nothing: its
// record lists no change of the update before it.
TEST(RunRecord, AnUpdateEndedByASilentPlcListsNoChangesOfTheRunBefore) {
  Recorded r;
  r.plc.state().options.overwriteSettings = true;
  r.plc.peer.dm[22] = 1500;
  r.Update();
  r.plc.GoSilent();
  r.Update();

  const std::vector<std::string> lines = r.Lines();
  ASSERT_EQ(lines.size(), 2u);
  const auto first = ParseJson(lines[0]);
  const auto second = ParseJson(lines[1]);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE((*first)["changes"].items.empty());
  EXPECT_EQ((*second)["outcome"].text, "no-communication");
  EXPECT_TRUE((*second)["changes"].items.empty());
  EXPECT_EQ((*second)["errors"].number, 0);
}

// A root folder that cannot be created (a file stands where one of its folders should be):
// the run record and the log name the level that failed and the system's reason, not the
// missing file a later open meets, and the finished page says what was not saved.
TEST(RunRecord, AFolderThatCannotBeCreatedIsNamedWithItsReason) {
  Recorded r;
  WriteFileBytes(r.plc.t.RootFile("blocker"), "");
  const std::string level = r.plc.t.RootFile("blocker/root");
  r.plc.session().platform.rootFolder = level + "/";
  r.plc.state().options.logToFile = true;
  r.plc.state().options.noBackup = true;   // no backups folder either
  r.plc.t.desktop.portBoxText = PlcHarness::kPortName;
  WizardNext(r.plc.session());
  WizardNext(r.plc.session());   // transfer
  ASSERT_TRUE(r.plc.state().record.updateSucceeded);

  // "<level>: Not a directory" (on Windows "Path not found."), not the runs.jsonl or
  // updater.log that an open in the missing folder would name.
  const std::string& problem = r.plc.state().record.runRecordProblem;
  EXPECT_NE(problem.find(level + ": "), std::string::npos) << problem;
  EXPECT_EQ(problem.find(": No such file"), std::string::npos) << problem;
  ASSERT_FALSE(r.plc.state().record.fileProblems.empty());
  const std::string& log = r.plc.state().record.fileProblems[0];
  EXPECT_EQ(log.rfind("log (" + level + ": ", 0), 0u) << log;
  EXPECT_EQ(r.plc.t.desktop.Text(ctl::kPrompt).rfind("Not saved: " + log + ".", 0), 0u)
      << r.plc.t.desktop.Text(ctl::kPrompt);
}

TEST(RunRecord, TextsAreUtf8AndStopsAreNamed) {
  Recorded r;
  r.plc.GoSilent();
  r.Update();
  ASSERT_EQ(r.Lines().size(), 1u);
  const auto run = ParseJson(r.Lines()[0]);
  ASSERT_TRUE(run);
  EXPECT_EQ((*run)["outcome"].text, "no-communication");
  EXPECT_TRUE((*run)["imageSha256"].IsNull());
  EXPECT_EQ(JsonString("Caf\xE9 \"1\"\r\n"), "\"Caf\xC3\xA9 \\\"1\\\"\\r\\n\"");
}

// Paths are UTF-8 when the platform found them and ISO 8859-1 when typed; either is written
// once as UTF-8, with the platform's separator.
TEST(RunRecord, PathsAreWrittenOnceAsUtf8WithThePlatformsSeparator) {
  const struct {
    char separator;
    const char* path;
    const char* recorded;
  } cases[] = {
      {'/', "/srv/\xC5\x81\xC3\xB3" "d\xC5\xBA/KVR_FFFF.COD", "/srv/\xC5\x81\xC3\xB3" "d\xC5\xBA/KVR_FFFF.COD"},
      {'\\', "C:/Tools/\xC5\x81\xC3\xB3" "d\xC5\xBA/KVR_FFFF.COD", "C:\\Tools\\\xC5\x81\xC3\xB3" "d\xC5\xBA\\KVR_FFFF.COD"},
      {'\\', "C:/M\xFCller/a.cod", "C:\\M\xC3\xBCller\\a.cod"},
  };
  for (const auto& c : cases) {
    TestSession t;
    t.session.platform.shownPathSeparator = c.separator;
    BeginRun(t.session);
    t.session.state.image.codFilePath = c.path;
    FinishRun(t.session, RunEnd{});
    const auto run = ParseJson(t.session.state.record.runRecord);
    ASSERT_TRUE(run) << t.session.state.record.runRecord;
    EXPECT_EQ((*run)["codPath"].text, c.recorded) << c.path;
  }
}

// A text holds ISO 8859-1 and, for a character past it, that character's UTF-8: each is
// written once as UTF-8, JSON's own characters escaped.
TEST(RunRecord, TextsAreWrittenOnceAsUtf8) {
  const struct {
    const char* text;
    const char* json;
  } cases[] = {
      {"Caf\xE9 & \"Co\"", "\"Caf\xC3\xA9 & \\\"Co\\\"\""},
      {"Ma\xDF \xDF\xE2\x82\xAC \xCE\x94", "\"Ma\xC3\x9F \xC3\x9F\xE2\x82\xAC \xCE\x94\""},
      {"a\tb\x01", "\"a\\tb\\u0001\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(RunRecord, ARecordThatCannotBeWrittenDoesNotStopTheUpdate) {
  Recorded r;
  std::filesystem::create_directories(r.plc.t.RootFile(kRunsFileName));   // a folder in its way
  r.Update();
  EXPECT_TRUE(r.plc.state().record.updateSucceeded);
  EXPECT_EQ(r.plc.peer.programWrites, 1);
  EXPECT_NE(r.plc.state().record.runRecordProblem.find("Cannot append to"), std::string::npos);
  EXPECT_TRUE(r.plc.Logged("Run record"));
  EXPECT_TRUE(ParseJson(r.plc.state().record.runRecord));
}

}  // namespace
}  // namespace velunor::test
