// The terminal wizard against velunor-plc-sim over a real pseudo-terminal, in real time:
// each road of an update and the PLC faults, checked by exit status, the log file, the
// reports, the saved COD file and the simulator's dump.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Programs.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"

#if defined(VELUNOR_UPDATER_CLI_PATH) && defined(VELUNOR_PLC_SIM_PATH)

namespace velunor {
namespace {

using test::FileExists;
using test::ProgramResult;
using test::ReadFileBytes;
using test::SimulatedPlc;
using test::TempDir;

constexpr int kCodSize = 3000;          // small, so a paced transfer takes a few seconds
constexpr int kInstrumentSerial = 2345;
constexpr int kTimeoutSeconds = 120;
// "n" first: should a slow machine make the read-back meet a late acknowledgement, the
// warnings question takes No and the update goes on; without the question the transfer
// prompt asks again and takes the "t".
const std::string kTransferAnswers = "n\nt\n";

// The instrument's program and the updater's files in one folder.
class CliUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = dir_.File("program/");
    root_ = dir_.File("root/");
    std::filesystem::create_directories(program_ + "KVR100");
    std::filesystem::create_directories(root_);

    instrument_.size = kCodSize;
    instrument_.fillerSeed = 5;
    instrument_.serial = kInstrumentSerial;
    instrument_.relay3000 = 0x0042;
    instrument_.relay3100 = 0x0060;
    instrument_.t48 = 250;
    for (auto& [dm, value] : instrument_.dms) value = static_cast<std::uint16_t>(1000 + dm);
    test::WriteFileBytes(dir_.File("instrument.cod"), instrument_.BuildString());

    update_.size = kCodSize;
    update_.fillerSeed = 9;
    update_.serial = 5555;
    updateBytes_ = update_.BuildString();
    test::WriteFileBytes(program_ + "velunor-updater.cod", updateBytes_);
    test::WriteFileBytes(program_ + "KVR100/KVR_FFFF.COD", updateBytes_);
  }

  std::string InstrumentState() const {
    return "program " + dir_.File("instrument.cod") + "\nrunning 1\n";
  }

  ProgramResult RunCli(const SimulatedPlc& plc, std::vector<std::string> arguments,
                       const std::string& input, const std::string& lang = "C") {
    arguments.insert(arguments.begin(), {"--port", plc.link(), "--log"});
    return test::RunProgram(VELUNOR_UPDATER_CLI_PATH, arguments,
                            {{"VELUNOR_ROOT", root_},
                             {"VELUNOR_SETTINGS", dir_.File("settings.conf")},
                             {"VELUNOR_PROGRAM_PATH", program_ + "velunor-updater"},
                             {"VELUNOR_EXTRA_PORTS", plc.link()},
                             {"LANG", lang}},
                            input, kTimeoutSeconds);
  }

  std::string Log() const { return ReadFileBytes(root_ + "updater.log"); }

  void ExpectDefaultUpdate(const std::vector<std::string>& simArguments);

  // The program the simulator holds after the test, without its leading byte.
  std::string DumpedProgram(SimulatedPlc& plc) {
    plc.Stop();
    return ReadFileBytes(plc.DumpProgramPath()).substr(1);
  }

  TempDir dir_;
  std::string program_;
  std::string root_;
  SyntheticCod instrument_;
  SyntheticCod update_;
  std::string updateBytes_;
};

std::uint16_t WordAt(const std::string& cod, int offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(cod[offset]) << 8 |
                                    static_cast<unsigned char>(cod[offset + 1]));
}

// A default update through the simulator started with `simArguments`: exit 0, and the
// simulator holds the update's program with the instrument's serial number in it.
void CliUpdate::ExpectDefaultUpdate(const std::vector<std::string>& simArguments) {
  SimulatedPlc plc(dir_.path(), InstrumentState(), simArguments);
  ASSERT_TRUE(plc.ready());
  const ProgramResult run = RunCli(plc, {}, kTransferAnswers);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("Update complete successfully."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Update complete: the new program runs in the PLC.\n"),
            std::string::npos) << run.output;
  // The terminal says what its operator answers, not what the desktop's buttons are called.
  EXPECT_NE(run.output.find("Check all COD file changes, then transfer (t) or cancel (c)"), std::string::npos);
  EXPECT_EQ(run.output.find("click Next"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\"Transfer\" button"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("(t = transfer, c = cancel)"), std::string::npos);
  // Standard error is no terminal here: the read-back's progress comes as plain lines.
  EXPECT_NE(run.output.find("Step 1/2. Reading PLC program... 50%\n"), std::string::npos);
  EXPECT_NE(Log().find("Message                      - PLC programming complete. PLC Ready"),
            std::string::npos);

  const auto dump = (plc.Stop(), plc.Dump());
  EXPECT_EQ(dump.at("writes"), "1");
  EXPECT_EQ(dump.at("dm 109"), std::to_string(kInstrumentSerial));
  // The new program is the update's, with the instrument's serial number in it.
  std::string expected = updateBytes_;
  const int serialWord = update_.SerialOffset() + 1;
  expected[serialWord] = static_cast<char>(kInstrumentSerial >> 8);
  expected[serialWord + 1] = static_cast<char>(kInstrumentSerial & 0xFF);
  EXPECT_EQ(ReadFileBytes(plc.DumpProgramPath()).substr(1), expected.substr(1));

  // Before the transfer the instrument's old program was saved: 02, then the program.
  const std::string backups = root_ + "backups/" + std::to_string(kInstrumentSerial) + "/";
  std::vector<std::string> saved;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(backups, error)) {
    if (entry.path().extension() == ".upd") saved.push_back(entry.path().string());
  }
  ASSERT_EQ(saved.size(), 1u) << run.output;
  EXPECT_TRUE(std::filesystem::exists(saved[0] + ".proof"));
  EXPECT_EQ(saved[0].substr(saved[0].size() - 5), "Z.upd");
  EXPECT_EQ(ReadFileBytes(saved[0]), "\x02" + instrument_.BuildString().substr(1));
}

TEST_F(CliUpdate, DefaultUpdate) { ExpectDefaultUpdate({}); }   // the simulator's fifo line

// The same update where the PLC's bytes reach the host one at a time (a UART without a
// FIFO), in chunks of a USB adapter, or each reply whole.
class CliUpdateOnLine : public CliUpdate, public ::testing::WithParamInterface<const char*> {};

TEST_P(CliUpdateOnLine, DefaultUpdate) { ExpectDefaultUpdate({"--line", GetParam()}); }

INSTANTIATE_TEST_SUITE_P(Lines, CliUpdateOnLine, ::testing::Values("bytewise", "usb"),
                         [](const auto& info) { return std::string(info.param); });

// An instrument running the update's own program whose calibrated settings were changed
// since: a default update sends the file's values, and lists each one it replaces,
// instrument value first, before the transfer is asked for; the run record holds them too.
TEST_F(CliUpdate, DefaultUpdateListsTheSettingsItReplaces) {
  const std::string calibrated = "program " + program_ + "velunor-updater.cod\nrunning 1\n"
                                 "dm 22 1500\ndm 49 370\nt48 250\nrelay 3105 1\n";
  SimulatedPlc plc(dir_.path(), calibrated, {"--no-pacing"});
  ASSERT_TRUE(plc.ready());
  const ProgramResult run = RunCli(plc, {}, kTransferAnswers);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const std::string listed =
      "Settings of the instrument that the COD file replaces:\n"
      "DM22: 1500 -> 122\n"
      "DM49: 370 -> 149\n"
      "T48: 250 -> 30\n"
      "3100-3115: 0x0020 -> 0x0000 (3105: 1 -> 0)\n";
  const std::size_t at = run.output.find(listed);
  EXPECT_NE(at, std::string::npos) << run.output;
  EXPECT_LT(at, run.output.find("Update in progress..."));
  EXPECT_NE(Log().find("DM22                         - 1500 -> 122"), std::string::npos);

  const std::string record = ReadFileBytes(root_ + "runs.jsonl");
  EXPECT_NE(record.find("\"replaced\":[{\"name\":\"DM22\",\"instrument\":1500,\"file\":122},"
                        "{\"name\":\"DM49\",\"instrument\":370,\"file\":149},"
                        "{\"name\":\"T48\",\"instrument\":250,\"file\":30},"
                        "{\"name\":\"3100-3115\",\"instrument\":32,\"file\":0}]"),
            std::string::npos) << record;
  EXPECT_EQ(record.find("Press"), std::string::npos) << record;

  const auto dump = (plc.Stop(), plc.Dump());
  EXPECT_EQ(dump.at("dm 22"), "122");
  EXPECT_EQ(dump.at("t48"), "30");
  EXPECT_EQ(dump.at("relay 3105"), "0");
}

// The records of a run, in the form other tools read them: the log's status and heading
// lines and the run record, with times, ticks, sizes and the test's folders made alike.
std::string RecordForm(const std::string& log, const std::string& runs) {
  static const std::regex kNumbers("[0-9]+");
  static const std::regex kFolders("/tmp/velunor-test-[0-9a-zA-Z]+");
  std::string form;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" Message ") != std::string::npos || line.find(" Title ") != std::string::npos) {
      form += line + "\n";
    }
  }
  return std::regex_replace(std::regex_replace(form + runs, kFolders, "<folder>"), kNumbers, "#");
}

// A default update with --lang de, and one whose system language is German (LANG): the
// operator reads German throughout, and the log and the run record have the same form as
// an English run's.
TEST_F(CliUpdate, GermanRunsWriteTheEnglishRecords) {
  struct LanguageRun {
    const char* name;
    std::vector<std::string> arguments;
    const char* lang;
  };
  const LanguageRun runs[] = {
      {"English", {}, "C"},
      {"--lang de", {"--lang", "de"}, "C"},
      {"LANG=de_DE.UTF-8", {}, "de_DE.UTF-8"},
  };
  std::string englishForm;
  for (const LanguageRun& r : runs) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    // Each run's simulator on a line of its own.
    const std::string line = dir_.File(std::string("line-") + std::to_string(&r - runs) + "/");
    std::filesystem::create_directories(line);
    SimulatedPlc plc(line, InstrumentState(), {"--no-pacing"});
    ASSERT_TRUE(plc.ready());
    const ProgramResult run = RunCli(plc, r.arguments, kTransferAnswers, r.lang);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const std::string form = RecordForm(Log(), ReadFileBytes(root_ + "runs.jsonl"));
    EXPECT_NE(form.find("PLC programming complete. PLC Ready"), std::string::npos) << form;
    if (englishForm.empty()) {
      englishForm = form;
      EXPECT_NE(run.output.find("Update complete: the new program runs in the PLC."), std::string::npos)
          << run.output;
      continue;
    }
    EXPECT_EQ(form, englishForm);
    // German, in UTF-8 on the terminal.
    EXPECT_NE(run.output.find("Aktualisierung abgeschlossen: Die SPS f\xC3\xBChrt das neue Programm aus."),
              std::string::npos) << run.output;
    EXPECT_NE(run.output.find("== Bereit zum Aktualisieren des SPS-Programms =="), std::string::npos);
    EXPECT_EQ(run.output.find("Update complete"), std::string::npos) << run.output;
  }
}

// The simulator hands a damaged byte of the read-back over the pseudo-terminal marked as
// a UART's driver with parity marking does: the port decodes it, the log names it, the
// reading is run again and the update completes.
TEST_F(CliUpdate, AMarkedDamagedByteIsSeenAndTheReadingRepeated) {
  SimulatedPlc plc(dir_.path(), InstrumentState(),
                   {"--no-pacing", "--parity-marks", "--fault", "damage-sent=400"});
  ASSERT_TRUE(plc.ready());
  const ProgramResult run = RunCli(plc, {"--json"}, kTransferAnswers);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(Log().find("parity error"), std::string::npos);
  EXPECT_NE(Log().find("attempt 2 of 3"), std::string::npos);
  EXPECT_NE(run.output.find("\"attempts\":{\"readBack\":2,\"write\":1}"), std::string::npos)
      << run.output;
  std::string expected = updateBytes_;
  const int serialWord = update_.SerialOffset() + 1;
  expected[serialWord] = static_cast<char>(kInstrumentSerial >> 8);
  expected[serialWord + 1] = static_cast<char>(kInstrumentSerial & 0xFF);
  EXPECT_EQ(DumpedProgram(plc), expected.substr(1));
}

TEST_F(CliUpdate, CarryOverKeepsTheInstrumentsSettings) {
  SimulatedPlc plc(dir_.path(), InstrumentState());
  ASSERT_TRUE(plc.ready());
  const ProgramResult run = RunCli(plc, {"--keep-settings"}, kTransferAnswers);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const std::string written = "\x02" + DumpedProgram(plc);
  ASSERT_EQ(written.size(), updateBytes_.size());
  for (int dm : {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 49, 80, 81, 82, 108}) {
    SCOPED_TRACE(dm);
    EXPECT_EQ(WordAt(written, update_.DmOffset(dm) + 1), 1000 + dm);
  }
  EXPECT_EQ(WordAt(written, SyntheticCod::kT48Offset), 250);
  EXPECT_EQ(WordAt(written, update_.Relay3000Offset() + 1), 0x0042);
  EXPECT_EQ(WordAt(written, update_.Relay3100Offset() + 1), 0x0060);
}

TEST_F(CliUpdate, ProductionUpdateWithAllAnswersPiped) {
  SimulatedPlc plc(dir_.path(), InstrumentState());
  ASSERT_TRUE(plc.ready());
  // Configuration: Kivora 200, Mirrored, HC, Below opening, UHS, Slide, N2, result page;
  // serial dialog: number, customer, no comment; parameters: row 1 := 77; transfer.
  const std::string answers = "2\n2\n2\n2\n2\n2\n2\n\n" "2345\nACME Labs\n-\n" "1=77\n\n" "t\n";
  const ProgramResult run = RunCli(plc, {"--production", "--operator", "Anna"}, answers);
  EXPECT_EQ(run.exitStatus, 0) << run.output;

  const std::string saved = ReadFileBytes(program_ + "KVR100/KVR_2345.COD");
  ASSERT_EQ(saved.size(), updateBytes_.size());
  EXPECT_EQ(saved[0], '\x02');
  EXPECT_EQ(WordAt(saved, update_.DmOffset(20) + 1), 77);
  const std::string preview = ReadFileBytes(program_ + "KVR100/preview.htm");
  const std::string report = ReadFileBytes(program_ + "KVR100/KVR_2345.htm");
  EXPECT_NE(preview.find("<title>COD File Modifications</title>"), std::string::npos);
  EXPECT_NE(report.find("<title>Kivora 2345 Programming Report</title>"), std::string::npos);
  EXPECT_NE(report.find("ACME Labs"), std::string::npos);
  EXPECT_NE(report.find("Operator - Anna on"), std::string::npos);
  EXPECT_EQ(DumpedProgram(plc), saved.substr(1));
}

// The same production update with every answer an option and standard input closed: it
// asks nothing (the parameter editor takes --param, or with none the file's values as they
// stand), and the progress, on a standard error that is no terminal, comes as plain lines.
TEST_F(CliUpdate, ProductionUpdateDrivenByOptionsAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> param;
    int dm20;
  };
  const Case cases[] = {{"a parameter changed", {"--param", "DM20=77"}, 77},
                        {"the file's values", {}, update_.dms.at(20)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(program_ + "KVR100/KVR_2345.COD");
    // Each case its own simulator and line: the link of the one before may still be going.
    const std::string line = dir_.File(std::string("line-") + std::to_string(&c - cases) + "/");
    std::filesystem::create_directories(line);
    SimulatedPlc plc(line, InstrumentState(), {"--no-pacing"});
    ASSERT_TRUE(plc.ready());
    std::vector<std::string> arguments = {"--production", "--operator", "Anna", "--config", "2,2,2,2,2,2,2",
                                          "--serial", "2345", "--customer", "ACME Labs", "--comment", "",
                                          "--yes", "--transfer", "--json"};
    arguments.insert(arguments.end(), c.param.begin(), c.param.end());
    const ProgramResult run = RunCli(plc, arguments, "");   // standard input at its end from the start
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.output.find("(end of input)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\r'), std::string::npos);
    EXPECT_NE(run.output.find("Programming PLC... 30%\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("{\"schemaVersion\":1,\"kind\":\"update\""), std::string::npos);

    const std::string saved = ReadFileBytes(program_ + "KVR100/KVR_2345.COD");
    ASSERT_EQ(saved.size(), updateBytes_.size());
    EXPECT_EQ(WordAt(saved, update_.DmOffset(20) + 1), c.dm20);
    EXPECT_NE(ReadFileBytes(program_ + "KVR100/KVR_2345.htm").find("ACME Labs"), std::string::npos);
    EXPECT_EQ(DumpedProgram(plc), saved.substr(1));
  }
}

// A port and files in a folder whose name holds letters outside ISO 8859-1 (German, Greek,
// Japanese): every road opens them as typed, one after another on the same instrument.
TEST_F(CliUpdate, NamesAsTypedOnEveryRoad) {
  const std::string folder = dir_.File("p\xC3\xB6rts/\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE/\xE8\xA9\xA6\xE9\xA8\x93/");
  std::filesystem::create_directories(std::filesystem::path(std::u8string(folder.begin(), folder.end())));
  test::WriteFileBytes(folder + "new.cod", updateBytes_);
  SimulatedPlc plc(folder, InstrumentState(), {"--no-pacing"});
  ASSERT_TRUE(plc.ready());
  struct Road {
    const char* name;
    std::vector<std::string> arguments;
    std::string lastLine;
  };
  const Road roads[] = {
      {"download", {"--download", folder + "data.upd"},
       "Service download complete: the PLC's program is in " + folder + "data.upd."},
      {"verify", {"--verify", folder + "data.upd"}, "Verify: identical: the PLC holds the COD file's program."},
      {"update", {"--cod", folder + "new.cod", "--yes", "--transfer"}, "Update complete: the new program runs in the PLC."},
      // A download carries no backup's proof: written unchecked as forced.
      {"restore", {"--restore", folder + "data.upd", "--force", "--transfer"}, "Restore: Program restored"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const ProgramResult run = RunCli(plc, road.arguments, "");
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find(road.lastLine), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Cannot Open"), std::string::npos) << run.output;
  }
  const ProgramResult station = test::RunProgram(
      VELUNOR_UPDATER_CLI_PATH, {"--station", "--port", plc.link(), "--cod", folder + "new.cod"},
      {{"VELUNOR_ROOT", root_}, {"VELUNOR_SETTINGS", dir_.File("settings.conf")},
       {"VELUNOR_PROGRAM_PATH", program_ + "velunor-updater"}},
      "", kTimeoutSeconds);
  EXPECT_EQ(station.exitStatus, 0) << station.output;
  EXPECT_NE(station.output.find("Every unit succeeded."), std::string::npos) << station.output;
  plc.Stop();
  EXPECT_EQ(plc.Dump().at("writes"), "3");   // the update, the restore and the station's unit
}

// As an ordinary user, a model folder that holds an earlier record and cannot be written:
// the operator is asked before the transfer and goes on; the run then says that the COD
// file and the report were not saved, names no report (the folder's is an earlier run's),
// and leaves the earlier record as it was. (Root writes any folder: the case needs a user.)
TEST_F(CliUpdate, ProductionIntoAModelFolderThatCannotBeWritten) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes a read-only folder";
  namespace fs = std::filesystem;
  const std::string folder = program_ + "KVR100/";
  test::WriteFileBytes(folder + "KVR_2345.COD", "earlier record");
  test::WriteFileBytes(folder + "KVR_2345.htm", "earlier report");
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  SimulatedPlc plc(dir_.path(), InstrumentState(), {"--no-pacing"});
  ASSERT_TRUE(plc.ready());
  const std::string answers = "2\n2\n2\n2\n2\n2\n2\n\n" "2345\nACME Labs\n-\n" "\n" "y\n" "t\n";
  const ProgramResult run = RunCli(plc, {"--production", "--operator", "Anna"}, answers);
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);

  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("The modified COD file could not be saved in"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Not saved: the modified COD file (Permission denied).\n"
                            "Not saved: the programming report (Permission denied).\n"
                            "Update complete: the new program runs in the PLC.\n"),
            std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Report: "), std::string::npos) << run.output;
  EXPECT_EQ(ReadFileBytes(folder + "KVR_2345.COD"), "earlier record");
  EXPECT_EQ(ReadFileBytes(folder + "KVR_2345.htm"), "earlier report");
  const std::string records = ReadFileBytes(root_ + "runs.jsonl");
  EXPECT_NE(records.find("\"outcome\":\"ok\""), std::string::npos) << records;
  EXPECT_NE(records.find("\"report\":null,\"savedCod\":null,\"pendingCod\":null,"
                         "\"unsaved\":[\"cod\",\"report\"]"),
            std::string::npos) << records;
  EXPECT_EQ((plc.Stop(), plc.Dump()).at("writes"), "1");
}

// An installed copy: the program in PREFIX/bin, the COD files it ships in
// PREFIX/share/velunor-updater, and PREFIX read-only. A production update reads the
// shipped default file and writes its COD file and reports to the per-user data folder.
TEST_F(CliUpdate, InstalledCopyWritesToThePerUserFolder) {
  namespace fs = std::filesystem;
  const std::string prefix = dir_.File("prefix/");
  const std::string shipped = prefix + "share/velunor-updater/";
  fs::create_directories(prefix + "bin");
  fs::create_directories(shipped + "KVR100");
  fs::copy_file(VELUNOR_UPDATER_CLI_PATH, prefix + "bin/velunor-updater-cli");
  test::WriteFileBytes(shipped + "KVR100/KVR_FFFF.COD", updateBytes_);
  const auto readOnly = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
    fs::permissions(entry.path(), readOnly, fs::perm_options::remove);
  }
  fs::permissions(prefix, readOnly, fs::perm_options::remove);

  SimulatedPlc plc(dir_.path(), InstrumentState());
  ASSERT_TRUE(plc.ready());
  const std::string data = dir_.File("data/");
  const std::string answers = "2\n2\n2\n2\n2\n2\n2\n\n" "2345\nACME Labs\n-\n" "\n" "t\n";
  const ProgramResult run = test::RunProgram(
      prefix + "bin/velunor-updater-cli",
      {"--port", plc.link(), "--log", "--production", "--operator", "Anna"},
      {{"XDG_DATA_HOME", data},
       {"HOME", dir_.path()},
       {"VELUNOR_ROOT", ""},
       {"VELUNOR_PROGRAM_PATH", ""},
       {"VELUNOR_SETTINGS", dir_.File("settings.conf")},
       {"VELUNOR_EXTRA_PORTS", plc.link()}},
      answers, kTimeoutSeconds);
  fs::permissions(prefix, readOnly, fs::perm_options::add);
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
  }
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find(shipped + "KVR100/KVR_FFFF.COD will be used."), std::string::npos)
      << run.output;

  const std::string folder = data + "velunor-updater/";
  EXPECT_EQ(ReadFileBytes(folder + "KVR100/KVR_2345.COD").size(), updateBytes_.size());
  EXPECT_TRUE(FileExists(folder + "KVR100/KVR_2345.htm"));
  EXPECT_TRUE(FileExists(folder + "updater.log"));
  std::vector<std::string> prefixFiles;
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
    prefixFiles.push_back(entry.path().string().substr(prefix.size()));
  }
  std::sort(prefixFiles.begin(), prefixFiles.end());
  EXPECT_EQ(prefixFiles, (std::vector<std::string>{"bin", "bin/velunor-updater-cli", "share",
                                                   "share/velunor-updater",
                                                   "share/velunor-updater/KVR100",
                                                   "share/velunor-updater/KVR100/KVR_FFFF.COD"}));
  EXPECT_EQ(DumpedProgram(plc).size(), updateBytes_.size() - 1);
}

TEST_F(CliUpdate, ServiceDownload) {
  SimulatedPlc plc(dir_.path(), InstrumentState());
  ASSERT_TRUE(plc.ready());
  const ProgramResult run = RunCli(plc, {"--download"}, "");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("Operation complete!"), std::string::npos);
  EXPECT_NE(run.output.find("Service download complete: the PLC's program is in " + root_ +
                            "data.upd."),
            std::string::npos) << run.output;
  std::string expected = instrument_.BuildString();
  expected[0] = '\x02';
  EXPECT_EQ(ReadFileBytes(root_ + "data.upd"), expected);
}

// The operator's cancel at the transfer question, and a port that is no serial port: each
// run ends with a line that says so, and the refusal's reason shows on the screen.
TEST_F(CliUpdate, EndingsSayWhatHappened) {
  SimulatedPlc plc(dir_.path(), InstrumentState());
  ASSERT_TRUE(plc.ready());
  const ProgramResult cancelled = RunCli(plc, {}, "n\nc\n");
  EXPECT_EQ(cancelled.exitStatus, 3);   // cancelled
  EXPECT_NE(cancelled.output.find("Update cancelled; nothing was written to the PLC.\n"),
            std::string::npos) << cancelled.output;

  const std::string notAPort = dir_.File("not-a-port");
  test::WriteFileBytes(notAPort, "");
  const ProgramResult refused = RunCli(plc, {"--port", notAPort}, "");
  EXPECT_EQ(refused.exitStatus, 4);     // no-port
  EXPECT_NE(refused.output.find("Cannot Open " + notAPort + "! "), std::string::npos)
      << refused.output;
  EXPECT_NE(refused.output.find("the name is not a serial port"), std::string::npos);
  EXPECT_NE(refused.output.find("Update failed: cannot open " + notAPort), std::string::npos);
  plc.Stop();
  EXPECT_EQ(plc.Dump()["writes"], "0");
}

struct FaultCase {
  const char* fault;
  std::string expectedText;
  std::string writes;
  int exitStatus;   // that of the run's outcome word
  std::string endingLine;   // the last line: cause, the PLC's state, the next step
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.fault; }

class CliFault : public CliUpdate, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CliFault, EndsNotCompleteWithTheMessage) {
  SimulatedPlc plc(dir_.path(), InstrumentState(), {"--fault", GetParam().fault});
  ASSERT_TRUE(plc.ready());
  const ProgramResult run = RunCli(plc, {}, kTransferAnswers);
  EXPECT_EQ(run.exitStatus, GetParam().exitStatus) << run.output;
  EXPECT_NE(run.output.find(GetParam().expectedText), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Update is not complete!"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(GetParam().endingLine + "\n"), std::string::npos) << run.output;
  // Said once by its box; the status line that repeats it is not printed again.
  EXPECT_EQ(run.output.find(GetParam().expectedText),
            run.output.rfind(GetParam().expectedText)) << run.output;
  plc.Stop();
  EXPECT_EQ(plc.Dump()["writes"], GetParam().writes);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CliFault,
    ::testing::Values(
        FaultCase{"refuse-program", "Error during writing program to PLC!", "0", 8,
                  "Update failed: Error during writing program to PLC (3 write attempts were "
                  "made); the PLC is stopped and holds its old program (it is unchanged). Run "
                  "the update again; should the write fail once more, check the cable before "
                  "power-cycling the instrument."},
        FaultCase{"no-restart", "Please power-cycle instrument", "1", 9,
                  "Update not complete: the PLC did not answer after the new program was "
                  "started; the new program was written and started, but the PLC's state is not "
                  "known. Power-cycle the instrument, then check with Verify that it holds the "
                  "new program."},
        FaultCase{"silent", "Velunor Downloader:\nNo communication with PLC on", "0", 5,
                  "; nothing was written to the PLC. Check that the instrument is switched on and "
                  "its cable is plugged into this port, then start the update again."}),
    [](const auto& info) {
      std::string name = info.param.fault;
      for (char& c : name) if (c == '-') c = '_';
      return name;
    });

TEST(CliUsage, WrongUsageAndHelp) {
  const auto wrong = test::RunProgram(VELUNOR_UPDATER_CLI_PATH, {"--bogus"}, {}, "", 10);
  EXPECT_EQ(wrong.exitStatus, 2);
  EXPECT_NE(wrong.output.find("unknown argument: --bogus"), std::string::npos);
  const auto help = test::RunProgram(VELUNOR_UPDATER_CLI_PATH, {"--help"}, {}, "", 10);
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.output.find("--keep-settings"), std::string::npos);
  const auto version = test::RunProgram(VELUNOR_UPDATER_CLI_PATH, {"--version"}, {}, "", 10);
  EXPECT_EQ(version.output, "velunor-updater-cli 4.7.0.0\n");
  const auto simVersion = test::RunProgram(VELUNOR_PLC_SIM_PATH, {"--version"}, {}, "", 10);
  EXPECT_EQ(simVersion.exitStatus, 0);
  EXPECT_EQ(simVersion.output, "velunor-plc-sim 4.7.0.0\n");
  // Answers the wizard would refuse whatever the PLC holds end the run before any port.
  const auto zero = test::RunProgram(VELUNOR_UPDATER_CLI_PATH, {"-p", "/dev/null", "--serial", "0"}, {}, "", 10);
  EXPECT_EQ(zero.exitStatus, 2);
  EXPECT_NE(zero.output.find("--serial 0: Please enter the serial number as a number from 1 to 65535."),
            std::string::npos) << zero.output;
  const auto noFile = test::RunProgram(VELUNOR_UPDATER_CLI_PATH, {"--cod", "/no/such.cod"}, {}, "", 10);
  EXPECT_EQ(noFile.exitStatus, 2);
  EXPECT_NE(noFile.output.find("--cod /no/such.cod: the file cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace velunor

#endif
