#include "gui/GuiApp.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QProgressBar>

#include <algorithm>

#include "app/OptionsDialog.h"
#include "app/Restore.h"
#include "app/Verify.h"
#include "app/WizardPages.h"
#include "core/Session.h"
#include "gui/AboutBox.h"
#include "gui/MainWindow.h"
#include "gui/ModelDialog.h"
#include "gui/QtDesktop.h"
#include "gui/QtText.h"
#include "gui/StationDriver.h"
#include "gui/StationWindow.h"

namespace velunor::gui {

GuiApp::GuiApp(Session& session, InputGate& gate)
    : session_(session),
      fonts_(MakeGuiFonts(QApplication::font())),
      gate_(gate),
      window_(std::make_unique<MainWindow>(fonts_, Wording(LanguageOf(session.state.options)))),
      desktop_(std::make_unique<QtDesktop>(*window_, fonts_, gate_,
                                           Wording(LanguageOf(session.state.options)))) {
  session_.AttachDesktop(*desktop_);
  gate_.Guard(window_.get());

  connect(window_.get(), &MainWindow::nextPressed, this, &GuiApp::PressNext);
  connect(window_.get(), &MainWindow::backPressed, this, &GuiApp::PressBack);
  connect(window_.get(), &MainWindow::viewReportPressed, this,
          [this] { desktop_->OpenDocument(session_.state.report.reportPath); });
  connect(window_.get(), &MainWindow::aboutRequested, this, &GuiApp::ShowAbout);
  connect(window_.get(), &MainWindow::optionsRequested, this, &GuiApp::OpenOptions);
  connect(window_.get(), &MainWindow::verifyRequested, this,
          [this] { RunWhenIdle(gate_, [this] { VerifyFromMenu(session_); }); });
  connect(window_.get(), &MainWindow::restoreRequested, this,
          [this] { RunWhenIdle(gate_, [this] { RestoreFromMenu(session_); }); });
  connect(window_.get(), &MainWindow::stationRequested, this, [this] { OpenStation(StationSetup{}); });
  connect(window_.get(), &MainWindow::closed, this, &GuiApp::ended);
}

GuiApp::~GuiApp() {
  delete station_.data();   // its driver stops the units and waits for them
  for (auto& options : optionsWindows_) delete options.data();
  session_.DetachDesktop();
}

void GuiApp::Start() {
  InitMainWindow(session_);
  window_->show();
  window_->CentreOnScreen();
  window_->activateWindow();
}

void GuiApp::PressNext() { RunWizardStep(WizardButton::Next); }

void GuiApp::PressBack() { RunWizardStep(WizardButton::Back); }

// Next and Back are locked while the step runs, and given back their state after it.
void GuiApp::RunWizardStep(WizardButton button) {
  PressWizardButton(session_, gate_, button,
                    [this](bool running) { window_->SetOperationRunning(running); });
}

void GuiApp::ShowAbout() { ShowAboutBox(window_.get()); }

StationWindow* GuiApp::OpenStation(StationSetup base) {
  if (!station_) {
    station_ = new StationWindow(FormFromRun(session_), Wording(LanguageOf(session_.state.options)), window_.get());
    station_->setAttribute(Qt::WA_DeleteOnClose);
    new StationDriver(*station_, std::move(base));
  }
  station_->show();
  station_->raise();
  station_->activateWindow();
  return station_.data();
}

void GuiApp::OpenOptions() {
  auto* options = new ModelDialog(std::make_unique<OptionsDialog>(session_), fonts_,
                                  Wording(LanguageOf(session_.state.options)), window_.get(), &gate_);
  options->setAttribute(Qt::WA_DeleteOnClose, false);
  options->setModal(false);
  gate_.Guard(options);
  optionsWindows_.emplace_back(options);
  connect(options, &QDialog::finished, this, [options](int) { options->deleteLater(); });
  if (options->OpenModel()) {
    // A second Options window opens down and right of the one before, not over it.
    const std::vector<ModelDialog*> open = OptionsWindows();
    const auto before = std::find_if(open.rbegin(), open.rend(),
                                     [options](ModelDialog* d) { return d != options; });
    if (before != open.rend()) {
      const int step = std::max(24, (*before)->frameGeometry().height() - (*before)->height());
      options->move((*before)->pos() + QPoint(step, step));
    } else {
      PlaceClearOfProgress(options);
    }
    options->show();
    options->raise();
    options->activateWindow();
  } else {
    options->deleteLater();
  }
}

// The Options window opens beside the main window where the screen has room, else below
// its progress bar, so that an operation started from it (the download) stays in sight.
void GuiApp::PlaceClearOfProgress(QWidget* options) {
  // The size must be settled before placing, because the choice of side depends on it.
  options->adjustSize();
  const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
  const QRect main = window_->frameGeometry();
  const QRect area = screen ? screen->availableGeometry() : main;
  const QSize size = options->frameGeometry().size().expandedTo(options->size());
  constexpr int kGap = 8;
  QPoint place(main.right() + kGap, main.top());
  // Example: main window from x 100 to 699, options 300 wide. Right gives 699 + 8 = 707, ending at
  // 1007, which fits an area reaching 1279. If the area ends at 799, left gives 100 - 8 - 300 =
  // -208, off a screen starting at 0, so the window is centred below the bar at 100 + (600 - 300)
  // / 2 = 250.
  if (place.x() + size.width() > area.right()) place.setX(main.left() - kGap - size.width());
  if (place.x() < area.left()) {
    const QWidget* bar = window_->progressBar();
    const int barBottom = window_->mapToGlobal(QPoint(0, bar->geometry().bottom())).y();
    place = QPoint(main.left() + (main.width() - size.width()) / 2, barBottom + kGap);
  }
  options->move(place);
}

std::vector<ModelDialog*> GuiApp::OptionsWindows() const {
  std::vector<ModelDialog*> open;
  for (const auto& options : optionsWindows_) {
    // The null test comes first, since closed windows leave empty entries behind.
    if (options && options->isVisible()) open.push_back(options.data());
  }
  return open;
}

}  // namespace velunor::gui
