// src/gui/Main.cpp
//
// velunor-updater: the desktop wizard. One Session on the real clock, the settings file and
// the serial ports of this machine, each wait pumping the window's events; the main window
// of the wizard; the event loop until the window is closed.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

#include "app/PumpingWaits.h"
#include "app/RunRecord.h"
#include "app/Wizard.h"
#include "app/WizardDialogs.h"
#include "core/LineCapture.h"
#include "core/Session.h"
#include "core/Version.h"
#include "gui/Artwork.h"
#include "gui/GuiApp.h"
#include "gui/GuiOptions.h"
#include "gui/InputGate.h"
#include "gui/MainWindow.h"
#include "log/EventLog.h"
#include "platform/CaptureFile.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixPlatform.h"
#include "platform/posix/PosixSerialPort.h"
#include "platform/SettingsFile.h"

namespace {

// While the application connects to the display, Qt's platform messages are held back: a
// display that cannot be reached ends the program with one line of ours instead of Qt's
// page of plugin advice and an abort.
void DuringDisplayConnection(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type != QtFatalMsg) return;
  const char* display = std::getenv("DISPLAY");
  std::cerr << "velunor-updater: cannot open the display" << (display ? " " : "")
            << (display ? display : "") << "; use velunor-updater-cli in a terminal\n";
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  using velunor::gui::GuiOptions;
  // --help and --version answer without a display; Qt's own options (-platform ...) are
  // left to Qt below.
  std::vector<std::string> arguments;
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-' && argument != "-h") {
      if (k + 1 < argc) ++k;
      continue;
    }
    arguments.push_back(argument);
  }
  const velunor::gui::GuiParseResult parsed = velunor::gui::ParseGuiOptions(arguments);
  if (!parsed.error.empty()) {
    std::cerr << "velunor-updater: " << parsed.error << "\n"
              << "Try 'velunor-updater --help' for more information.\n";
    return 2;
  }
  const GuiOptions& options = parsed.options;
  if (options.help) {
    std::cout << velunor::gui::GuiHelpText();
    return 0;
  }
  if (options.version) {
    std::cout << "velunor-updater " << velunor::GetVersionString() << "\n";
    return 0;
  }
  const std::string noDisplay = velunor::gui::NoDisplayReason(
      std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"));
  if (!noDisplay.empty()) {
    std::cerr << noDisplay << "\n";
    return 1;
  }

  const QtMessageHandler qtMessages = qInstallMessageHandler(DuringDisplayConnection);
  QApplication application(argc, argv);
  qInstallMessageHandler(qtMessages);
  QApplication::setApplicationName(QStringLiteral("velunor-updater"));
  QApplication::setDesktopFileName(QStringLiteral("velunor-updater"));
  QApplication::setWindowIcon(QIcon(velunor::gui::ArtworkPath(velunor::gui::kProgramIconName)));
  // The program ends when the main window goes, not when the last window happens to close
  // (the main window is hidden while the modal dialogs run).
  QApplication::setQuitOnLastWindowClosed(false);

  using namespace velunor;
  gui::InputGate gate;
  PosixClock realClock;
  PumpingClock clock(realClock, [&gate] { gate.PumpEvents(); });
  PosixPortOpener systemPorts;
  // The capture file: --capture FILE, else $VELUNOR_CAPTURE.
  const char* captureVariable = std::getenv("VELUNOR_CAPTURE");
  const std::string capturePath =
      options.capture.value_or(captureVariable != nullptr ? captureVariable : "");
  std::optional<CaptureFile> captureFile;
  std::optional<CapturingPortOpener> capturingPorts;
  if (!capturePath.empty()) {
    captureFile.emplace(capturePath);
    if (!captureFile->ok()) {
      std::fprintf(stderr, "velunor-updater: cannot write %s: %s\n", capturePath.c_str(),
                   captureFile->error().c_str());
      return 2;
    }
    capturingPorts.emplace(systemPorts, realClock, *captureFile);
  }
  PortOpener& linePorts = capturingPorts ? static_cast<PortOpener&>(*capturingPorts) : systemPorts;
  PumpingPortOpener ports(linePorts, clock, [&gate] { gate.PumpEvents(); });
  SettingsFile settings(DefaultSettingsPath());
  PosixFileStore files;
  Session session(clock, settings, ports, files, PosixPlatform());
  WizardDialogs dialogs(session);
  session.AttachDialogs(dialogs);

  session.state.logToFile = options.log;
  session.state.productionMode = options.production;
  session.state.overwriteSettings = !options.keepSettings;

  int exitCode = 0;
  {
    gui::GuiApp wizard(session, gate);
    QObject::connect(&wizard, &gui::GuiApp::ended, &application, [] { QApplication::exit(0); });
    wizard.Start();
    if (options.port) {
      wizard.window().portBox()->setEditText(QString::fromLocal8Bit(options.port->c_str()));
    }
    exitCode = QApplication::exec();
  }
  session.state.portHandle.reset();
  FinishOpenRun(session, kNotCompleteHeading);
  CloseLogFile(session);
  return exitCode;
}
