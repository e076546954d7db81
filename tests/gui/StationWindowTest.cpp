// The station window: opened from the main window's menu with the offered ports, a row per
// unit that shows what the unit's view says (state, progress bar, serial, result), the
// summary at the end, and a unit's question in a box of its own that names the port while the
// other rows go on.
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GuiWizard.h"
#include "app/WizardPages.h"
#include "core/MessageBoxAnswers.h"
#include "gui/MainWindow.h"
#include "gui/QtText.h"
#include "gui/StationWindow.h"
#include "launch/StationRowText.h"

namespace velunor::test {
namespace {

using ::testing::HasSubstr;

std::string Cell(const gui::StationWindow& window, int row, StationColumn column) {
  QTableWidgetItem* item = window.table()->item(row, column);
  return item ? gui::FromQt(item->text()) : std::string();
}

int Bar(const gui::StationWindow& window, int row) {
  auto* bar = qobject_cast<QProgressBar*>(window.table()->cellWidget(row, kColProgress));
  return bar ? bar->value() : -1;
}

StationUnitView View(std::string port, UnitPhase phase, std::string state, int progress) {
  StationUnitView unit;
  unit.port = std::move(port);
  unit.phase = phase;
  unit.state = std::move(state);
  unit.progress = progress;
  return unit;
}

// Three units as a bench shows them near the end: one done, one transferring, one failed.
std::vector<StationUnitView> BenchNearTheEnd() {
  StationUnitView done = View("/dev/ttyUSB0", UnitPhase::Done, "Programming successful", 400);
  done.stableName = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0";
  done.serial = "2345";
  done.outcome = "ok";
  done.succeeded = true;
  done.durationMs = 71230;
  done.attempts = 1;
  done.reportPath = "/srv/bench/KVR23/KVR_2345.htm";
  StationUnitView running = View("/dev/ttyUSB1", UnitPhase::Running, "Transferring", 220);
  running.stableName = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0";
  running.serial = "2346";
  StationUnitView failed = View("rfc2217://bench-3:4001", UnitPhase::Done, "No communication with PLC", 40);
  failed.outcome = "no-communication";
  failed.durationMs = 3120;
  return {done, running, failed};
}

TEST(GuiStation, TheMenuOpensTheWindowWithTheOfferedPorts) {
  GuiWizard w;
  w.plc.t.ports.candidates = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
  ShowWizardPage(w.session, WizardPage::Port);
  // What the box holds is not a port list: on the operator page it lists the operators.
  w.app.window().portBox()->clear();
  w.app.window().portBox()->addItems({QStringLiteral("Anna"), QStringLiteral("Ben")});
  QAction* station = nullptr;
  for (QAction* action : w.app.window().windowMenu()->actions()) {
    if (action->text() == QStringLiteral("Station...")) station = action;
  }
  ASSERT_NE(station, nullptr);
  station->trigger();
  gui::StationWindow* window = w.app.stationWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(StationFormPorts(window->Form().ports), (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyUSB1"}));
  EXPECT_TRUE(window->startButton()->isEnabled());
  EXPECT_FALSE(window->stopButton()->isEnabled());
  station->trigger();   // a second time: the same window
  EXPECT_EQ(w.app.stationWindow(), window);
}

TEST(GuiStation, RowsShowEachUnitsViewAndTheSummaryNamesTheFailures) {
  StationForm production;
  production.production = true;
  gui::StationWindow window(production, gui::Wording(Language::English));
  const std::vector<StationUnitView> units = BenchNearTheEnd();
  window.ShowUnits(units);
  window.SetRunning(true);
  window.show();
  ASSERT_EQ(window.table()->rowCount(), 3);
  struct Row { const char* port; const char* state; int bar; const char* serial; const char* result; const char* duration; };
  const Row kRows[] = {
      {"/dev/ttyUSB0", "done: Programming successful", 100, "2345", "ok", "71.2 s"},
      {"/dev/ttyUSB1", "running: Transferring", 55, "2346", "", ""},
      {"rfc2217://bench-3:4001", "done: No communication with PLC", 10, "", "no-communication", "3.1 s"},
  };
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(kRows[row].port);
    EXPECT_EQ(Cell(window, row, kColPort), kRows[row].port);
    EXPECT_EQ(Cell(window, row, kColState), kRows[row].state);
    EXPECT_EQ(Bar(window, row), kRows[row].bar);
    EXPECT_EQ(Cell(window, row, kColSerial), kRows[row].serial);
    EXPECT_EQ(Cell(window, row, kColResult), kRows[row].result);
    EXPECT_EQ(Cell(window, row, kColDuration), kRows[row].duration);
  }
  EXPECT_THAT(Cell(window, 0, kColStableName), HasSubstr("usb-0:1:1.0"));
  EXPECT_FALSE(window.startButton()->isEnabled());
  EXPECT_TRUE(window.stopButton()->isEnabled());
  GuiWizard::Snap(&window, "station-running");

  // A unit's view reaches its own row only.
  window.ShowUnit(View("/dev/ttyUSB1", UnitPhase::Running, "Verifying", 360));
  EXPECT_EQ(Cell(window, 1, kColState), "running: Verifying");
  EXPECT_EQ(Bar(window, 1), 90);
  EXPECT_EQ(Cell(window, 0, kColState), "done: Programming successful");

  StationSummary summary;
  summary.units = units;
  summary.units[1].phase = UnitPhase::Done;
  summary.units[1].state = "Programming successful";
  summary.units[1].progress = 400;
  summary.units[1].outcome = "ok";
  summary.units[1].succeeded = true;
  summary.units[1].durationMs = 71540;
  summary.units[1].attempts = 2;
  summary.htmlPath = "/srv/bench/station-20261230T164500Z.html";
  summary.csvPath = "/srv/bench/station-20261230T164500Z.csv";
  window.SetRunning(false);
  window.ShowSummary(summary);
  EXPECT_EQ(Cell(window, 1, kColResult), "ok");
  EXPECT_EQ(Cell(window, 1, kColAttempts), "2");
  EXPECT_EQ(Cell(window, 0, kColReport), "/srv/bench/KVR23/KVR_2345.htm");
  const std::string text = gui::FromQt(window.summaryLabel()->text());
  EXPECT_THAT(text, HasSubstr("1 of 3 units did not succeed: rfc2217://bench-3:4001."));
  EXPECT_THAT(text, HasSubstr("station-20261230T164500Z.html"));
  EXPECT_THAT(text, HasSubstr("station-20261230T164500Z.csv"));
  EXPECT_TRUE(window.startButton()->isEnabled());
  GuiWizard::Snap(&window, "station-summary");
}

// A question names its port, leaves the other rows and Stop usable, and answers only its own
// unit: with the button pressed, or with the box's safe answer when it is closed unanswered.
TEST(GuiStation, AUnitsQuestionNamesItsPortAndAnswersOnlyThatUnit) {
  std::vector<std::pair<std::string, int>> answers;
  gui::StationWindow window(StationForm{}, gui::Wording(Language::English));
  window.ShowUnits(BenchNearTheEnd());
  window.SetRunning(true);
  window.show();
  MessageBoxRequest abort{"Read-back had errors.\nAbort programming?", "Velunor Updater",
                          MbButtons::YesNo, MbIcon::Question};
  abort.safeAnswer = kIdYes;
  for (const char* port : {"/dev/ttyUSB1", "rfc2217://bench-3:4001"}) {
    window.Ask(port, abort, [&answers, port](int result) { answers.emplace_back(port, result); });
  }
  QApplication::processEvents();
  std::vector<QMessageBox*> boxes = window.OpenQuestions();
  ASSERT_EQ(boxes.size(), 2u);
  QMessageBox* first = nullptr;
  QMessageBox* second = nullptr;
  for (QMessageBox* box : boxes) {
    (box->property("port").toString() == QStringLiteral("/dev/ttyUSB1") ? first : second) = box;
  }
  ASSERT_TRUE(first && second);
  EXPECT_EQ(gui::FromQt(first->windowTitle()), "/dev/ttyUSB1: Velunor Updater");
  EXPECT_THAT(gui::FromQt(first->text()), HasSubstr("Port /dev/ttyUSB1:"));
  EXPECT_THAT(gui::FromQt(first->text()), HasSubstr("Abort programming?"));
  EXPECT_FALSE(first->isModal());
  GuiWizard::Snap(first, "station-question");

  // Meanwhile the other rows go on and Stop can be pressed.
  window.ShowUnit(View("/dev/ttyUSB0", UnitPhase::Running, "Reading PLC", 100));
  EXPECT_EQ(Cell(window, 0, kColState), "running: Reading PLC");
  bool stopped = false;
  QObject::connect(&window, &gui::StationWindow::stopPressed, [&stopped] { stopped = true; });
  Click(window.stopButton());
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(answers.empty());

  QAbstractButton* no = nullptr;
  for (QAbstractButton* button : first->buttons()) {
    if (button->text() == QStringLiteral("&No")) no = button;
  }
  ASSERT_NE(no, nullptr);
  Click(no);
  QApplication::processEvents();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], std::make_pair(std::string("/dev/ttyUSB1"), static_cast<int>(kIdNo)));

  window.CloseQuestions();   // as at the end of the batch
  EXPECT_TRUE(window.OpenQuestions().empty());
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], std::make_pair(std::string("rfc2217://bench-3:4001"), static_cast<int>(kIdYes)));
}

// In German the window's labels, headings, buttons, states and summary are German, while
// what belongs to the unit (its port, serial number, outcome word, paths) stays as it is.
TEST(GuiStation, ShowsTheOperatorsLanguage) {
  gui::StationWindow window(StationForm{}, gui::Wording(Language::German));
  StationUnitView programming = View("/dev/ttyUSB0", UnitPhase::Running, "Programming PLC...", 200);
  programming.serial = "2345";
  StationUnitView failed = View("/dev/ttyUSB1", UnitPhase::Done, "No communication with PLC on /dev/ttyUSB1", 0);
  failed.outcome = "no-communication";
  window.ShowUnits({programming, failed});
  window.show();
  struct CellCase { int row; StationColumn column; const char* shown; };
  const CellCase kCells[] = {
      {0, kColState, "l\xE4uft: SPS wird programmiert..."},
      {0, kColSerial, "2345"},
      {1, kColState, "fertig: Keine Verbindung zur SPS an /dev/ttyUSB1"},
      {1, kColResult, "no-communication"},
      {1, kColPort, "/dev/ttyUSB1"},
  };
  for (const CellCase& c : kCells) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Cell(window, c.row, c.column), c.shown);
  }
  EXPECT_EQ(window.table()->horizontalHeaderItem(kColState)->text(), QStringLiteral("Zustand"));
  EXPECT_EQ(window.table()->horizontalHeaderItem(kColAttempts)->text(), QStringLiteral("Versuche"));
  EXPECT_EQ(window.startButton()->text(), QStringLiteral("&Starten"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Velunor Downloader - Station"));

  StationSummary summary;
  summary.units = {programming, failed};
  summary.units[0].phase = UnitPhase::Done;
  summary.units[0].succeeded = true;
  summary.htmlPath = "/srv/bench/station-20261230T164500Z.html";
  summary.csvPath = "/srv/bench/station-20261230T164500Z.csv";
  window.ShowSummary(summary);
  EXPECT_EQ(window.summaryLabel()->text(),
            QStringLiteral("Bei 1 von 2 Ger\u00e4ten ist es nicht gelungen: /dev/ttyUSB1.\n"
                           "Zusammenfassung: /srv/bench/station-20261230T164500Z.html und "
                           "/srv/bench/station-20261230T164500Z.csv"));
  GuiWizard::Snap(&window, "station-german");
}

}  // namespace
}  // namespace velunor::test
