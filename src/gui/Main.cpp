// src/gui/Main.cpp
//
// velunor-updater: the desktop wizard. The command line, the application on the display,
// one Run on this machine's clock, ports and settings with each wait pumping the window's
// events, the main window of the wizard, and the event loop until the window is closed.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

#include "app/ExitStatus.h"
#include "core/Catalog.h"
#include "core/Session.h"
#include "core/TypedText.h"
#include "core/Version.h"
#include "gui/DisplayConnection.h"
#include "gui/GuiApp.h"
#include "gui/GuiOptions.h"
#include "gui/InputGate.h"
#include "gui/MainWindow.h"
#include "launch/Run.h"
#include "platform/InterruptSignals.h"
#include "platform/NativePlatform.h"

constexpr int kSignalWatchMs = 100;

int main(int argc, char** argv) {
  using namespace velunor;
  // --help and --version answer without a display; Qt's own options (-platform ...) are
  // left to Qt.
  const gui::GuiParseResult parsed = gui::ParseGuiOptions(gui::ArgumentsWithoutQtOptions(argc, argv));
  if (!parsed.error.empty()) {
    std::cerr << "velunor-updater: " << parsed.error << "\n"
              << "Try 'velunor-updater --help' for more information.\n";
    return 2;
  }
  const gui::GuiOptions& options = parsed.options;
  if (options.help || options.version) {
    // The help in --lang's language, else the system's (the stored choice is not read).
    const Language language = options.run.language.value_or(NativeSystemLanguage());
    std::cout << (options.help ? TextToUtf8(ShownText(language, gui::GuiHelpText()))
                               : "velunor-updater " + GetVersionString() + "\n");
    return 0;
  }
  const std::unique_ptr<QApplication> application = gui::ConnectToDisplay(argc, argv);
  if (!application) return 1;

  // SIGINT, SIGTERM and SIGHUP end the run at the line's next safe point and then the
  // program, as closing its window does; a second one at once.
  InterruptSignals interrupts;
  gui::InputGate gate;
  RunSetup setup = SetupFromOptions(options);
  setup.pump = [&gate] { gate.PumpEvents(); };
  setup.stop = &interrupts;
  const std::string capturePath = setup.capturePath;
  std::string captureError;
  const std::unique_ptr<Run> run = Run::Open(std::move(setup), captureError);
  if (!run) {
    std::fprintf(stderr, "velunor-updater: cannot write %s: %s\n", capturePath.c_str(),
                 captureError.c_str());
    return 2;
  }
  gui::GuiApp wizard(run->session(), gate);
  QObject::connect(&wizard, &gui::GuiApp::ended, application.get(), [] { QApplication::exit(0); });
  // The waits of an operation run the event queue too, so the request is seen there as well;
  // the operation then ends within moments on its cut line and the loop ends after it.
  QTimer signalWatch;
  QObject::connect(&signalWatch, &QTimer::timeout, [&interrupts] {
    if (interrupts.Signal() != 0) QApplication::exit(0);
  });
  signalWatch.start(kSignalWatchMs);
  wizard.Start();
  if (options.port) wizard.window().portBox()->setEditText(QString::fromLocal8Bit(options.port->c_str()));
  const int loop = QApplication::exec();
  signalWatch.stop();
  run->Close();
  if (interrupts.Signal() != 0) return InterruptSignals::ExitStatus(interrupts.Signal());
  if (loop != 0) return loop;
  // The program ends as the last run did (app/ExitStatus.h).
  return ExitStatusOfLastRun(run->session().state);
}
