// src/gui/GuiFonts.h
//
// The two fonts made at start-up besides the desktop font: the heading font of the main
// window (a roman face, 22 logical units high for the templates' font, so scaled here to the
// desktop font's height) and the step-heading font of the dialogs (the desktop font,
// semibold).
#pragma once

#include <QtGui/QFont>

namespace velunor::gui {

struct GuiFonts {
  QFont dialog;        // the desktop's default font, the templates' font here
  QFont heading;
  QFont stepHeading;
};

GuiFonts MakeGuiFonts(const QFont& desktopFont);

}  // namespace velunor::gui
