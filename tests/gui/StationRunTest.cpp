// The station window driving a real Station over simulated PLCs, each unit on a virtual
// clock of its own: Start runs every unit to its result in its own row, the summary names the
// files; a unit's question opens for that unit while the others finish; Stop stops them all.
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <memory>

#include "GuiWizard.h"
#include "TempDir.h"
#include "TestSession.h"
#include "core/Session.h"
#include "gui/QtText.h"
#include "gui/StationDriver.h"
#include "gui/StationWindow.h"
#include "launch/StationRowText.h"
#include "sim/PlcPeer.h"
#include "sim/SimClock.h"
#include "sim/SimLink.h"
#include "sim/SyntheticCod.h"

namespace velunor::test {
namespace {

using ::testing::HasSubstr;

constexpr int kFirstSerial = 2000;
constexpr int kWaitMs = 60000;

// An instrument: its PLC, and the virtual clock and port opener its unit's Run speaks
// through.
struct Instrument {
  PlcPeer peer;
  SimClock clock{5000};
  FunctionPortOpener ports;
};

// Instruments with programs of their own, the update beside the program, the station window
// and its driver over them.
struct Bench {
  explicit Bench(int units) {
    SyntheticCod update;
    update.fillerSeed = 9;
    update.serial = 5555;
    WriteFileBytes(programDir.File("velunor-updater.cod"), update.BuildString());
    for (int k = 0; k < units; ++k) {
      auto plc = std::make_unique<Instrument>();
      SyntheticCod own;
      own.fillerSeed = k;
      own.serial = static_cast<std::uint16_t>(kFirstSerial + k);
      plc->peer.LoadCod(own.Build());
      plc->peer.Start();
      ports.push_back("/dev/ttyS" + std::to_string(k));
      instruments[ports.back()] = std::move(plc);
    }
    StationSetup base;
    base.rootFolder = root.path();
    // Each unit a real Run on its instrument's simulated line. `hold` keeps the line from
    // opening until it is let go (a unit the test stops while it waits); once stopped, the
    // Run's line opens no more.
    base.unitLine = [this](const std::string& port, RunSetup& unit) {
      Instrument& plc = *instruments.at(port);
      plc.ports.open = [this, &plc](const std::string&, std::string&) -> std::unique_ptr<SerialPort> {
        while (hold) plc.clock.Sleep(10);
        return std::make_unique<SimLink>(plc.clock, plc.peer);
      };
      unit.line = {&plc.clock, &plc.ports};
      Platform platform;
      platform.programPath = programDir.File("velunor-updater");
      platform.rootFolder = root.path();
      platform.utcNow = [] { return UtcTime{2026, 12, 30, 9, 7}; };
      unit.platform = std::move(platform);
      unit.settings = std::make_unique<MemorySettingsStore>();
    };
    StationForm start;
    for (const std::string& port : ports) start.ports += port + "\n";
    window = std::make_unique<gui::StationWindow>(start, gui::Wording(Language::English));
    driver = new gui::StationDriver(*window, base);
    window->show();
  }

  // Until the driver has shown the summary (or the time is up).
  bool WaitForTheEnd() {
    QElapsedTimer since;
    since.start();
    while (driver->Running() && !driver->Finished() && since.elapsed() < kWaitMs) QTest::qWait(5);
    QApplication::processEvents();
    return driver->Finished();
  }

  std::string Cell(int row, StationColumn column) const {
    QTableWidgetItem* item = window->table()->item(row, column);
    return item ? gui::FromQt(item->text()) : std::string();
  }

  TempDir root;
  TempDir programDir;
  std::vector<std::string> ports;
  std::map<std::string, std::unique_ptr<Instrument>> instruments;
  std::atomic<bool> hold{false};
  std::unique_ptr<gui::StationWindow> window;
  gui::StationDriver* driver = nullptr;   // the window's child
};

TEST(GuiStationRun, StartRunsEveryRowToItsResultAndTheSummaryNamesTheFiles) {
  Bench bench(3);
  bench.instruments.at("/dev/ttyS1")->peer.faults.silent = true;
  Click(bench.window->startButton());
  ASSERT_TRUE(bench.driver->Running()) << gui::FromQt(bench.window->summaryLabel()->text());
  EXPECT_FALSE(bench.window->startButton()->isEnabled());
  EXPECT_TRUE(bench.window->stopButton()->isEnabled());
  ASSERT_TRUE(bench.WaitForTheEnd());

  ASSERT_EQ(bench.window->table()->rowCount(), 3);
  const char* kOutcomes[] = {"ok", "no-communication", "ok"};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(bench.ports[row]);
    EXPECT_EQ(bench.Cell(row, kColPort), bench.ports[row]);
    EXPECT_EQ(bench.Cell(row, kColResult), kOutcomes[row]);
    EXPECT_THAT(bench.Cell(row, kColState), HasSubstr("done"));
    EXPECT_FALSE(bench.Cell(row, kColDuration).empty());
  }
  EXPECT_EQ(bench.instruments.at("/dev/ttyS0")->peer.programWrites, 1);
  EXPECT_EQ(bench.instruments.at("/dev/ttyS1")->peer.programWrites, 0);
  EXPECT_EQ(bench.instruments.at("/dev/ttyS2")->peer.programWrites, 1);
  const std::string summary = gui::FromQt(bench.window->summaryLabel()->text());
  EXPECT_THAT(summary, HasSubstr("1 of 3 units did not succeed: /dev/ttyS1."));
  EXPECT_THAT(summary, HasSubstr(bench.root.path()));
  EXPECT_THAT(summary, HasSubstr(".html"));
  EXPECT_TRUE(bench.window->startButton()->isEnabled());
  EXPECT_FALSE(bench.window->stopButton()->isEnabled());
  GuiWizard::Snap(bench.window.get(), "station-run-summary");
}

// A read-back with errors asks that unit alone whether to abort: its box names the port,
// the other rows finish while it is open, and the answer ends only that unit.
TEST(GuiStationRun, AUnitsQuestionWaitsForItsAnswerWhileTheOthersFinish) {
  Bench bench(3);
  bench.instruments.at("/dev/ttyS0")->peer.faults.badChecksum = true;
  Click(bench.window->startButton());
  ASSERT_TRUE(bench.driver->Running());
  QElapsedTimer since;
  since.start();
  const auto othersDone = [&bench] {
    return bench.Cell(1, kColResult) == "ok" && bench.Cell(2, kColResult) == "ok";
  };
  while ((bench.window->OpenQuestions().empty() || !othersDone()) && since.elapsed() < kWaitMs) QTest::qWait(5);
  const std::vector<QMessageBox*> boxes = bench.window->OpenQuestions();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_THAT(gui::FromQt(boxes[0]->windowTitle()), HasSubstr("/dev/ttyS0"));
  EXPECT_THAT(gui::FromQt(boxes[0]->text()), HasSubstr("Port /dev/ttyS0:"));
  EXPECT_TRUE(othersDone());
  EXPECT_TRUE(bench.driver->Running());
  EXPECT_EQ(bench.Cell(0, kColResult), "");
  GuiWizard::Snap(bench.window.get(), "station-run-question");

  QAbstractButton* yes = nullptr;
  for (QAbstractButton* button : boxes[0]->buttons()) {
    if (button->text() == QStringLiteral("&Yes")) yes = button;
  }
  ASSERT_NE(yes, nullptr) << "no Yes in: " << gui::FromQt(boxes[0]->text());
  Click(yes);
  ASSERT_TRUE(bench.WaitForTheEnd());
  EXPECT_NE(bench.Cell(0, kColResult), "ok");
  EXPECT_EQ(bench.instruments.at("/dev/ttyS0")->peer.programWrites, 0);
  EXPECT_EQ(bench.instruments.at("/dev/ttyS1")->peer.programWrites, 1);
  EXPECT_THAT(gui::FromQt(bench.window->summaryLabel()->text()), HasSubstr("1 of 3 units did not succeed: /dev/ttyS0."));
}

// Production from the window's fields: the operator, the configuration pages, the customer
// and the serial range typed once; each new instrument takes the next number, asked nothing.
TEST(GuiStationRun, ProductionTakesTheTypedAnswersOnceAndTheSerialsFromTheRange) {
  Bench bench(2);
  for (const std::string& port : bench.ports) {   // new instruments: no serial number yet
    bench.instruments.at(port)->peer.dm[109] = 0;
    bench.instruments.at(port)->peer.dm[9] = 0;
  }
  const auto field = [&bench](const char* name) {
    return bench.window->findChild<QWidget*>(QString::fromLatin1(name));
  };
  auto* production = qobject_cast<QCheckBox*>(field("stationProduction"));
  ASSERT_NE(production, nullptr);
  production->click();
  ASSERT_TRUE(field("stationSerials")->isEnabled());
  TypeInto(field("stationOperator"), "Anna");
  TypeInto(field("stationConfig"), "2,2,2,2,2,2,2");
  TypeInto(field("stationCustomer"), "ACME Labs");
  TypeInto(field("stationSerials"), "4001-4010");
  TypeInto(field("stationCodFile"), bench.programDir.File("velunor-updater.cod"));
  Click(bench.window->startButton());
  ASSERT_TRUE(bench.driver->Running()) << gui::FromQt(bench.window->summaryLabel()->text());
  ASSERT_TRUE(bench.WaitForTheEnd());
  EXPECT_TRUE(bench.window->OpenQuestions().empty());
  // The units reach their serial number dialogs in either order: each has one of the range.
  std::set<std::string> serials;
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(bench.ports[row]);
    EXPECT_EQ(bench.Cell(row, kColResult), "ok") << bench.Cell(row, kColState) << "\n"
        << ReadFileBytes(bench.root.File(UnitLogFileName(bench.ports[row])));
    serials.insert(bench.Cell(row, kColSerial));
    EXPECT_EQ(std::to_string(bench.instruments.at(bench.ports[row])->peer.Dm(109)), bench.Cell(row, kColSerial));
    EXPECT_FALSE(bench.Cell(row, kColReport).empty());
  }
  EXPECT_EQ(serials, (std::set<std::string>{"4001", "4002"}));
  EXPECT_THAT(gui::FromQt(bench.window->summaryLabel()->text()), HasSubstr("All 2 units succeeded."));
  GuiWizard::Snap(bench.window.get(), "station-run-production");
}

TEST(GuiStationRun, StopStopsEveryUnit) {
  Bench bench(3);
  bench.hold = true;   // no unit gets its line before Stop
  Click(bench.window->startButton());
  QTest::qWait(20);
  Click(bench.window->stopButton());
  bench.hold = false;
  ASSERT_TRUE(bench.WaitForTheEnd());
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(bench.ports[row]);
    EXPECT_NE(bench.Cell(row, kColResult), "ok");
    EXPECT_EQ(bench.instruments.at(bench.ports[row])->peer.programWrites, 0);
  }
  EXPECT_THAT(gui::FromQt(bench.window->summaryLabel()->text()), HasSubstr("3 of 3 units did not succeed"));
}

}  // namespace
}  // namespace velunor::test
