// src/gui/Main.cpp
//
// velunor-updater: the desktop wizard. One Session on the real clock, the settings file and
// the serial ports of this machine, each wait pumping the window's events; the main window
// of the wizard; the event loop until the window is closed.
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>

#include "app/RunRecord.h"
#include "app/Wizard.h"
#include "app/WizardDialogs.h"
#include "core/Session.h"
#include "gui/Artwork.h"
#include "gui/GuiApp.h"
#include "gui/InputGate.h"
#include "gui/PumpingWaits.h"
#include "log/EventLog.h"
#include "platform/PosixClock.h"
#include "platform/PosixPlatform.h"
#include "platform/PosixSerialPort.h"
#include "platform/SettingsFile.h"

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
  gui::PumpingPortOpener ports(systemPorts, clock, [&gate] { gate.PumpEvents(); });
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
