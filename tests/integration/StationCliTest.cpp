// velunor-updater-cli --station against four velunor-plc-sim at once over real
// pseudo-terminals, in real time: in default mode one silent simulator fails alone; in
// production every unit takes its serial number from --serials; and a station killed in
// the middle, run again, gives no number twice; two stations on one root folder each write
// a summary of their own.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MiniJson.h"
#include "Programs.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"
#include "launch/SerialLedger.h"

#if defined(VELUNOR_UPDATER_CLI_PATH) && defined(VELUNOR_PLC_SIM_PATH)

namespace velunor {
namespace {

using test::ProgramResult;
using test::ReadFileBytes;
using test::SimulatedPlc;

constexpr int kCodSize = 1500;   // small: a paced unit takes a few seconds
constexpr int kUnits = 4;
constexpr int kTimeoutSeconds = 120;

const std::vector<std::string> kProduction = {
    "--production", "--operator", "Anna", "--config", "2,2,2,2,2,2,2", "--customer", "ACME Labs",
    "--comment", "", "--param", "DM20=77", "--serials", "7001-7010"};

class StationCli : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = dir_.File("program/");
    root_ = dir_.File("root/");
    std::filesystem::create_directories(program_ + "KVR100");
    std::filesystem::create_directories(root_);
    SyntheticCod update;
    update.size = kCodSize;
    update.fillerSeed = 9;
    update.serial = 5555;
    test::WriteFileBytes(program_ + "velunor-updater.cod", update.BuildString());
    test::WriteFileBytes(program_ + "KVR100/KVR_FFFF.COD", update.BuildString());
  }

  // The instruments: serial 3000 + k in default mode, none yet in production.
  void StartPlcs(bool production, int faultyUnit = -1, const std::string& fault = "", int units = kUnits) {
    for (int k = 0; k < units; ++k) {
      const std::string folder = dir_.File("plc" + std::to_string(k) + "/");
      std::filesystem::create_directories(folder);
      SyntheticCod own;
      own.size = kCodSize;
      own.fillerSeed = k;
      own.serial = static_cast<std::uint16_t>(production ? 0 : 3000 + k);
      test::WriteFileBytes(folder + "instrument.cod", own.BuildString());
      std::string state = "program " + folder + "instrument.cod\nrunning 1\n";
      if (production) state += "dm 109 0\ndm 9 0\n";
      std::vector<std::string> extra;
      if (k == faultyUnit) extra = {"--fault", fault};
      plcs_.push_back(std::make_unique<SimulatedPlc>(folder, state, extra));
      ASSERT_TRUE(plcs_.back()->ready());
    }
  }

  std::vector<std::string> Production() const {
    std::vector<std::string> arguments = kProduction;
    arguments.insert(arguments.end(), {"--cod", program_ + "velunor-updater.cod"});
    return arguments;
  }

  // A station of every instrument, or of those from `first` to before `end`.
  ProgramResult RunStation(std::vector<std::string> arguments, const test::SignalOnOutput* signal = nullptr,
                           int first = 0, int end = kUnits) {
    std::vector<std::string> station = {"--station"};
    for (int k = first; k < end; ++k) station.insert(station.end(), {"--port", plcs_[k]->link()});
    arguments.insert(arguments.begin(), station.begin(), station.end());
    return test::RunProgram(VELUNOR_UPDATER_CLI_PATH, arguments,
                            {{"VELUNOR_ROOT", root_},
                             {"VELUNOR_SETTINGS", dir_.File("settings.conf")},
                             {"VELUNOR_PROGRAM_PATH", program_ + "velunor-updater"}},
                            "", kTimeoutSeconds, signal);
  }

  std::map<std::string, std::string> Dump(int k) {
    plcs_[k]->Stop();
    return plcs_[k]->Dump();
  }

  test::TempDir dir_;
  std::string program_;
  std::string root_;
  std::vector<std::unique_ptr<SimulatedPlc>> plcs_;
};

TEST_F(StationCli, DefaultModeWithOneSilentUnit) {
  StartPlcs(false, 2, "silent");
  const ProgramResult run = RunStation({});
  EXPECT_EQ(run.exitStatus, 1) << run.output;
  EXPECT_NE(run.output.find("Not every unit succeeded: " + plcs_[2]->link() + " (no-communication)"),
            std::string::npos) << run.output;
  // Not a terminal: plain lines "PORT: text".
  EXPECT_NE(run.output.find(plcs_[0]->link() + ": done: ok, serial 3000\n"), std::string::npos) << run.output;
  for (int k = 0; k < kUnits; ++k) {
    SCOPED_TRACE(k);
    const auto dump = Dump(k);
    EXPECT_EQ(dump.at("writes"), k == 2 ? "0" : "1");
    EXPECT_EQ(dump.at("dm 109"), std::to_string(3000 + k));
  }
  EXPECT_EQ(test::ReadLines(root_ + "runs.jsonl").size(), static_cast<std::size_t>(kUnits));
  std::size_t summaries = 0;
  std::size_t logs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root_)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("station-", 0) == 0) ++summaries;
    if (name.rfind("updater-", 0) == 0) {
      ++logs;
      // One run's log alone: its header once.
      const std::string log = ReadFileBytes(entry.path().string());
      EXPECT_NE(log.find("=== "), std::string::npos) << name;
      EXPECT_EQ(log.find("=== ", log.find("=== ") + 1), std::string::npos) << name;
    }
  }
  EXPECT_EQ(summaries, 2u);   // the .html and the .csv
  EXPECT_EQ(logs, static_cast<std::size_t>(kUnits));   // the links all end in "plc-link"
}

// With --lang de the station's lines are German; the summary files stay the batch's English
// record.
TEST_F(StationCli, SpeaksGermanWhileItsSummaryStaysEnglish) {
  StartPlcs(false, 1, "silent", 2);
  const ProgramResult run = RunStation({"--lang", "de"}, nullptr, 0, 2);
  EXPECT_EQ(run.exitStatus, 1) << run.output;
  for (const std::string& line :
       {std::string("Station: 2 Ger\xC3\xA4te\n"), plcs_[0]->link() + ": fertig: ok, S/N 3000\n",
        std::string("Port\tS/N\tErgebnis\tDauer\tVersuche\tBericht\n"),
        "Nicht bei allen Ger\xC3\xA4ten erfolgreich: " + plcs_[1]->link() + " (no-communication)"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  EXPECT_EQ(run.output.find("done: ok"), std::string::npos) << run.output;
  std::size_t summaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root_)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("station-", 0) != 0) continue;
    ++summaries;
    const std::string summary = ReadFileBytes(entry.path().string());
    EXPECT_NE(summary.find("no-communication"), std::string::npos) << name;
    EXPECT_EQ(summary.find("Ger\xC3\xA4t"), std::string::npos) << name;
    EXPECT_EQ(summary.find("fertig"), std::string::npos) << name;
  }
  EXPECT_EQ(summaries, 2u);
}

TEST_F(StationCli, ProductionTakesSerialNumbersFromTheRange) {
  StartPlcs(true);
  const ProgramResult run = RunStation(Production());
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("Every unit succeeded."), std::string::npos) << run.output;
  std::set<std::string> serials;
  for (int k = 0; k < kUnits; ++k) serials.insert(Dump(k).at("dm 109"));
  EXPECT_EQ(serials, (std::set<std::string>{"7001", "7002", "7003", "7004"}));
  // Each number taken, used as its program went out, then ok.
  const auto ledger = ParseLedger(ReadFileBytes(root_ + kSerialLedgerName));
  EXPECT_EQ(ledger.size(), 3u * kUnits);
  // Each unit's report, with the batch's customer.
  for (const std::string& line : test::ReadLines(root_ + "runs.jsonl")) {
    const auto record = test::ParseJson(line);
    ASSERT_TRUE(record) << line;
    const std::string report = (*record)["report"].text;
    EXPECT_NE(ReadFileBytes(report).find("ACME Labs"), std::string::npos) << report;
    EXPECT_TRUE(serials.count(std::to_string(static_cast<int>((*record)["serial"].number)))) << line;
  }
}

// Two units by options alone, standard input at its end from the start: --yes takes the
// file's parameters and the dialog's customer and comment, so nothing is asked.
TEST_F(StationCli, ProductionByOptionsAloneAsksNothing) {
  StartPlcs(true, -1, "", 2);
  const ProgramResult run =
      RunStation({"--production", "--operator", "Anna", "--config", "2,2,2,2,2,2,2", "--serials", "7101-7110",
                  "--yes", "--cod", program_ + "velunor-updater.cod"},
                 nullptr, 0, 2);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(run.output.find("(end of input)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Every unit succeeded."), std::string::npos) << run.output;
  std::set<std::string> serials;
  for (int k = 0; k < 2; ++k) serials.insert(Dump(k).at("dm 109"));
  EXPECT_EQ(serials, (std::set<std::string>{"7101", "7102"}));
}

// Two station processes on one root folder at once, two instruments each: two summaries,
// each naming its own station's units only, each station naming its own; the numbers of
// the one ledger go to one instrument each.
TEST_F(StationCli, TwoStationsOnOneRootFolderEachWriteTheirOwnSummary) {
  StartPlcs(true);
  ProgramResult runs[2];
  std::thread second([&] { runs[1] = RunStation(Production(), nullptr, 2, 4); });
  runs[0] = RunStation(Production(), nullptr, 0, 2);
  second.join();
  std::set<std::string> named;
  for (int station = 0; station < 2; ++station) {
    SCOPED_TRACE(station);
    const ProgramResult& run = runs[station];
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    std::string csv;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("Summary: ", 0) == 0 && line.ends_with(".csv")) csv = line.substr(9);
    }
    ASSERT_EQ(csv.rfind(root_ + "station-", 0), 0u) << run.output;
    named.insert(csv);
    const std::string text = ReadFileBytes(csv);
    for (int k = 0; k < kUnits; ++k) {
      const bool own = k / 2 == station;
      EXPECT_EQ(text.find("\n" + plcs_[k]->link() + ",") != std::string::npos, own) << k << "\n" << text;
    }
  }
  EXPECT_EQ(named.size(), 2u);
  std::set<std::string> serials;
  for (int k = 0; k < kUnits; ++k) serials.insert(Dump(k).at("dm 109"));
  EXPECT_EQ(serials.size(), static_cast<std::size_t>(kUnits));
}

// --free-serial on the program's own ledger: a used number refused, then freed by force with
// its reason written; a kept one freed; one never given out refused; each answer naming
// the number's state, port and time.
TEST_F(StationCli, FreeSerialFreesOnlyAKeptNumberUnlessForcedWithAReason) {
  test::WriteFileBytes(root_ + kSerialLedgerName,
                       "7005\ttaken\t2027-01-04T08:00:00Z\t/dev/ttyUSB0\t\n7005\tused\t2027-01-04T08:00:30Z\t/dev/ttyUSB0\t\n"
                       "7005\tok\t2027-01-04T08:01:20Z\t/dev/ttyUSB0\t\n7006\ttaken\t2027-01-04T08:02:00Z\t/dev/ttyUSB1\t\n"
                       "7006\tfailed\t2027-01-04T08:02:10Z\t/dev/ttyUSB1\t\n");
  struct FreeCase {
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> said;
  };
  const FreeCase cases[] = {
      {{"--free-serial", "7005"}, 1, {"7005 not freed", "is used", "/dev/ttyUSB0", "2027-01-04T08:00:30Z", "--force"}},
      {{"--free-serial", "7006"}, 0, {"7006 freed", "kept for /dev/ttyUSB1", "2027-01-04T08:02:00Z"}},
      {{"--free-serial", "9999"}, 1, {"9999 not freed", "never given out"}},
      {{"--free-serial", "7005", "--force"}, 2, {"--reason"}},
      {{"--free-serial", "7005", "--force", "--reason", "plate destroyed"}, 0, {"7005 freed", "plate destroyed"}},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ProgramResult run = test::RunProgram(VELUNOR_UPDATER_CLI_PATH, c.arguments, {{"VELUNOR_ROOT", root_}}, "",
                                               kTimeoutSeconds);
    EXPECT_EQ(run.exitStatus, c.status) << run.output;
    for (const std::string& part : c.said) EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
  }
  const auto ledger = ParseLedger(ReadFileBytes(root_ + kSerialLedgerName));
  ASSERT_EQ(ledger.size(), 7u);
  EXPECT_EQ(ledger[5].number, 7006);
  EXPECT_EQ(ledger[5].event, LedgerEvent::Freed);
  EXPECT_EQ(ledger[6].number, 7005);
  EXPECT_EQ(ledger[6].event, LedgerEvent::Freed);
  EXPECT_EQ(ledger[6].note, "forced: plate destroyed");
}

// Killed once the first number is taken; run again on the same ledger with the same
// instruments: every number belongs to one port only, and every instrument ends with one.
TEST_F(StationCli, AStationKilledInTheMiddleGivesNoNumberTwice) {
  StartPlcs(true);
  const test::SignalOnOutput kill{"Programming PLC", SIGKILL, 500};
  const ProgramResult killed = RunStation(Production(), &kill);
  EXPECT_EQ(killed.exitStatus, -1) << killed.output;
  const ProgramResult again = RunStation(Production());
  EXPECT_EQ(again.exitStatus, 0) << again.output;

  std::map<std::int32_t, std::set<std::string>> portsOf;
  std::map<std::int32_t, int> oks;
  for (const LedgerLine& line : ParseLedger(ReadFileBytes(root_ + kSerialLedgerName))) {
    if (line.event == LedgerEvent::Taken) portsOf[line.number].insert(line.port);
    if (line.event == LedgerEvent::Ok) ++oks[line.number];
  }
  for (const auto& [number, ports] : portsOf) EXPECT_EQ(ports.size(), 1u) << number;
  for (const auto& [number, count] : oks) EXPECT_EQ(count, 1) << number;
  std::set<std::string> serials;
  for (int k = 0; k < kUnits; ++k) serials.insert(Dump(k).at("dm 109"));
  EXPECT_EQ(serials.size(), static_cast<std::size_t>(kUnits));
  EXPECT_EQ(serials.count("0"), 0u);
}

}  // namespace
}  // namespace velunor

#endif
