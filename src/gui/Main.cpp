// src/gui/Main.cpp
//
// velunor-updater: the desktop wizard. One Session on the real clock, the settings file and
// the serial ports of this machine, each wait pumping the window's events; the main window
// of the wizard; the event loop until the window is closed.
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/RunRecord.h"
#include "app/Wizard.h"
#include "app/WizardDialogs.h"
#include "core/LineCapture.h"
#include "core/Session.h"
#include "gui/Artwork.h"
#include "gui/GuiApp.h"
#include "gui/InputGate.h"
#include "gui/PumpingWaits.h"
#include "log/EventLog.h"
#include "platform/CaptureFile.h"
#include "platform/PosixClock.h"
#include "platform/PosixPlatform.h"
#include "platform/PosixSerialPort.h"
#include "platform/SettingsFile.h"

namespace {

// The capture file: --capture FILE (or --capture=FILE), else $VELUNOR_CAPTURE; empty for none.
std::string CapturePath(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    if (argument == "--capture" && k + 1 < argc) return argv[k + 1];
    if (argument.rfind("--capture=", 0) == 0) return argument.substr(10);
  }
  const char* fromEnvironment = std::getenv("VELUNOR_CAPTURE");
  return fromEnvironment != nullptr ? fromEnvironment : "";
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("velunor-updater"));
  QApplication::setDesktopFileName(QStringLiteral("velunor-updater"));
  QApplication::setWindowIcon(QIcon(velunor::gui::ArtworkPath(velunor::gui::kProgramIconName)));
  // The program ends when the main window goes, not when the last window happens to close
  // (the main window is hidden while the modal dialogs run).
  QApplication::setQuitOnLastWindowClosed(false);

  using namespace velunor;
  gui::InputGate gate;
  PosixClock realClock;
  gui::PumpingClock clock(realClock, [&gate] { gate.PumpEvents(); });
  PosixPortOpener systemPorts;
  const std::string capturePath = CapturePath(argc, argv);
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
  gui::PumpingPortOpener ports(linePorts, clock, [&gate] { gate.PumpEvents(); });
  SettingsFile settings(DefaultSettingsPath());
  PosixFileStore files;
  Session session(clock, settings, ports, files, PosixPlatform());
  WizardDialogs dialogs(session);
  session.AttachDialogs(dialogs);

  int exitCode = 0;
  {
    gui::GuiApp wizard(session, gate);
    QObject::connect(&wizard, &gui::GuiApp::ended, &application, [] { QApplication::exit(0); });
    wizard.Start();
    exitCode = QApplication::exec();
  }
  session.state.portHandle.reset();
  FinishOpenRun(session, kNotCompleteHeading);
  CloseLogFile(session);
  return exitCode;
}
