/*
 * Creates the QApplication, or gives up with one plain line when no display can be used. The
 * environment is tested first and yields null; a failure that shows only inside Qt's constructor
 * reaches the temporary message handler, which ends the process.
 */
#include "gui/DisplayConnection.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include <QtGui/QIcon>

#include "gui/Artwork.h"
#include "gui/GuiOptions.h"

namespace velunor::gui {

namespace {

// While the application connects to the display, Qt's platform messages are held back.
void DuringDisplayConnection(QtMsgType type, const QMessageLogContext&, const QString&) {
  // Warnings and other lesser messages are dropped here, so they are lost for good.
  if (type != QtFatalMsg) return;
  const char* display = std::getenv("DISPLAY");
  std::cerr << "velunor-updater: cannot open the display" << (display ? " " : "")
            << (display ? display : "") << "; use velunor-updater-cli in a terminal\n";
  // Leaves at once with status 1, before Qt aborts after a fatal message; no destructors or exit
  // handlers run.
  std::_Exit(1);
}

}  // namespace

std::unique_ptr<QApplication> ConnectToDisplay(int& argc, char** argv) {
  const std::string noDisplay =
      NoDisplayReason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"));
  if (!noDisplay.empty()) {
    std::cerr << noDisplay << "\n";
    return nullptr;
  }
  const QtMessageHandler qtMessages = qInstallMessageHandler(DuringDisplayConnection);
  auto application = std::make_unique<QApplication>(argc, argv);
  // The earlier handler goes back as soon as construction is over, so later messages are reported
  // as usual.
  qInstallMessageHandler(qtMessages);
  QApplication::setApplicationName(QStringLiteral("velunor-updater"));
  QApplication::setDesktopFileName(QStringLiteral("velunor-updater"));
  QApplication::setWindowIcon(QIcon(ArtworkPath(kProgramIconName)));
  // The main window is hidden while the modal dialogs run.
  QApplication::setQuitOnLastWindowClosed(false);
  return application;
}

}  // namespace velunor::gui
