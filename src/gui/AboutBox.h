// src/gui/AboutBox.h
//
// The About box of the main window's menu: the program icon, the application title, the
// version text and a line with the maker and the year.
#pragma once

#include <QtCore/QString>

class QWidget;

namespace velunor::gui {

// "Velunor Downloader\nVersion: 4.7.0.0\nCopyright (C) 2005 Velunor"
QString AboutText();

// Shows the box modally over `owner`.
void ShowAboutBox(QWidget* owner);

}  // namespace velunor::gui
