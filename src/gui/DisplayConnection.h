// src/gui/DisplayConnection.h
//
// The desktop program's application object, connected to the display: a machine without
// one (neither DISPLAY, WAYLAND_DISPLAY nor QT_QPA_PLATFORM set), or a display that cannot
// be reached, ends with one line of ours on standard error instead of Qt's page of plugin
// advice and an abort. The application is named and given its icon, and it ends when the
// main window goes, not when the last window happens to close.
#pragma once

#include <memory>

#include <QtWidgets/QApplication>

namespace velunor::gui {

// Null, the reason printed, when there is no display to connect to; `argc` must outlive
// the application.
std::unique_ptr<QApplication> ConnectToDisplay(int& argc, char** argv);

}  // namespace velunor::gui
