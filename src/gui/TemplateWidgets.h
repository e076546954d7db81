// src/gui/TemplateWidgets.h
//
// The widgets the main window and the model dialogs both make from template controls: a
// static text (plain text, top left, wrapped) and an etched line.
#pragma once

#include <QtCore/QString>

class QFrame;
class QLabel;
class QWidget;

namespace velunor::gui {

QLabel* MakeStaticText(QWidget* parent, const QString& text);
QFrame* MakeEtchedLine(QWidget* parent);

}  // namespace velunor::gui
