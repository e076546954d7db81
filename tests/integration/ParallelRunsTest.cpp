// Two Runs in one process at once, each on its own velunor-plc-sim over a real
// pseudo-terminal, with its own root folder, program folder and settings file, driven on two
// threads at the same time through a whole update: each ends well with its own log, run
// record and (in production mode) report, naming its own port and instrument. Nothing of one
// reaches the other, so nothing the session needs is process-wide.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ConfigScript.h"
#include "MiniJson.h"
#include "Programs.h"
#include "ScriptedDesktop.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"
#include "app/RunRecord.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "core/Session.h"
#include "launch/Run.h"
#include "platform/NativePlatform.h"
#include "platform/SettingsFile.h"

#if defined(VELUNOR_PLC_SIM_PATH)

namespace velunor {
namespace {

using test::ReadFileBytes;
using test::ReadLines;
using test::SimulatedPlc;

constexpr int kCodSize = 3000;   // small, so a paced transfer takes a few seconds

// One instrument on its own bench: a folder with its simulator, program folder (the
// autostart COD file and the model folder's default file), root folder and settings file.
class Bench {
 public:
  Bench(const std::string& folder, int serial, bool production) : folder_(folder), serial_(serial) {
    // The instrument's model folder, and the one the production configuration below names.
    for (const char* model : {"KVR100", "KVR200"}) {
      std::filesystem::create_directories(ProgramFolder() + model);
    }
    std::filesystem::create_directories(RootFolder());
    SyntheticCod instrument;
    instrument.size = kCodSize;
    instrument.fillerSeed = serial % 7;
    instrument.serial = static_cast<std::uint16_t>(serial);
    test::WriteFileBytes(folder_ + "instrument.cod", instrument.BuildString());
    SyntheticCod update;
    update.size = kCodSize;
    update.fillerSeed = 9;
    update.serial = 5555;
    test::WriteFileBytes(ProgramFolder() + "velunor-updater.cod", update.BuildString());
    for (const char* model : {"KVR100", "KVR200"}) {
      test::WriteFileBytes(ProgramFolder() + model + "/KVR_FFFF.COD", update.BuildString());
    }
    plc_.emplace(folder_, "program " + folder_ + "instrument.cod\nrunning 1\n");

    RunSetup setup;
    setup.options.logToFile = true;
    setup.options.productionMode = production;
    Platform platform = NativePlatform();
    platform.programPath = ProgramFolder() + "velunor-updater";
    platform.programFolder.clear();
    platform.shippedFolder.clear();
    platform.rootFolder = RootFolder();
    setup.platform = std::move(platform);
    setup.settings = std::make_unique<SettingsFile>(folder_ + "settings.conf");
    std::string captureError;
    run_ = Run::Open(std::move(setup), captureError);
    run_->session().AttachDesktop(desktop_);
    if (production) ScriptProduction();
    // Should a slow machine make the read-back meet a late acknowledgement, the warnings
    // question takes No and the update goes on.
    desktop_.AnswerBox(kIdNo);
  }

  bool ready() const { return plc_->ready() && run_ != nullptr; }
  const std::string& link() const { return plc_->link(); }
  int serial() const { return serial_; }
  std::string ProgramFolder() const { return folder_ + "program/"; }
  std::string RootFolder() const { return folder_ + "root/"; }
  SessionState& state() { return run_->session().state; }
  SimulatedPlc& plc() { return *plc_; }

  // The operator's presses, as on the desktop: the port, (the operator), Next; Transfer;
  // Finish. Then the run is closed.
  void Update() {
    Session& session = run_->session();
    InitMainWindow(session);
    desktop_.portBoxText = link();
    WizardNext(session);
    if (state().wizard.wizardState == WizardState::Operator) {
      desktop_.portBoxText = "Anna";
      WizardNext(session);
    }
    if (state().wizard.wizardState == WizardState::Ready) WizardNext(session);
    succeeded_ = UpdateSucceeded(session);
    if (state().wizard.wizardState == WizardState::Finished) WizardNext(session);
    run_->Close();
  }
  bool succeeded() const { return succeeded_; }

 private:
  void ScriptProduction() {
    desktop_.OnDialog(kConfigDialogTemplate, [this](DialogModel& d) {
      // Kivora 200 and the second choice on every page: the model folder KVR200.
      test::PlayConfigScript(d, state(), "1/1/1/1/1/1/1");
    });
    desktop_.OnDialog(kSerialDialogTemplate, [this](DialogModel& d) {
      d.SetText(kSerialEditId, std::to_string(serial_));
      d.SetText(kCustomerEditId, "Bench " + std::to_string(serial_));
      d.Command(kSerialNextId);
    });
    desktop_.OnDialog(kParamDialogTemplate, [](DialogModel& d) { d.Command(kParamNextId); });
  }

  std::string folder_;
  int serial_;
  // The run goes first, while its desktop and its simulator are still there.
  std::optional<SimulatedPlc> plc_;
  test::ScriptedDesktop desktop_;
  std::unique_ptr<Run> run_;
  bool succeeded_ = false;
};

struct ParallelCase {
  const char* name;
  bool production;
};

void PrintTo(const ParallelCase& c, std::ostream* out) { *out << c.name; }

class ParallelRuns : public ::testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelRuns, TwoInstrumentsUpdateAtOnceEachWithItsOwnFiles) {
  const bool production = GetParam().production;
  test::TempDir dir;
  Bench benches[] = {{dir.File("a/"), 2345, production}, {dir.File("b/"), 3456, production}};
  for (Bench& bench : benches) ASSERT_TRUE(bench.ready()) << bench.link();

  std::vector<std::thread> stations;
  for (Bench& bench : benches) stations.emplace_back([&bench] { bench.Update(); });
  for (std::thread& station : stations) station.join();

  for (std::size_t k = 0; k < 2; ++k) {
    Bench& bench = benches[k];
    const Bench& other = benches[1 - k];
    SCOPED_TRACE(bench.link());
    EXPECT_TRUE(bench.succeeded()) << bench.state().report.statusText;

    const std::string log = ReadFileBytes(bench.RootFolder() + "updater.log");
    EXPECT_NE(log.find("PLC programming complete. PLC Ready"), std::string::npos) << log;
    EXPECT_NE(log.find(bench.link()), std::string::npos);
    EXPECT_EQ(log.find(other.link()), std::string::npos);

    const std::vector<std::string> records = ReadLines(bench.RootFolder() + kRunsFileName);
    ASSERT_EQ(records.size(), 1u);
    const auto record = test::ParseJson(records[0]);
    ASSERT_TRUE(record) << records[0];
    EXPECT_EQ((*record)["port"].text, bench.link());
    EXPECT_EQ((*record)["outcome"].text, "ok");
    EXPECT_EQ((*record)["serial"].number, bench.serial());

    if (production) {
      const std::string report = bench.state().report.reportPath;
      EXPECT_EQ(report.rfind(bench.ProgramFolder(), 0), 0u) << report;
      EXPECT_EQ((*record)["report"].text, report);
      EXPECT_NE(ReadFileBytes(report).find("Bench " + std::to_string(bench.serial())), std::string::npos)
          << report;
    }

    bench.plc().Stop();
    const auto dump = bench.plc().Dump();
    EXPECT_EQ(dump.at("writes"), "1");
    EXPECT_EQ(dump.at("dm 109"), std::to_string(bench.serial()));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ParallelRuns,
                         ::testing::Values(ParallelCase{"default", false}, ParallelCase{"production", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velunor

#endif
