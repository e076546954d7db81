// src/gui/DialogUnits.h
//
// The dialog templates are measured in dialog units of their font. Here that font is the
// desktop's default font, and a dialog unit is converted as Windows converts it: x units
// times the font's average character width / 4, y units times its height / 8, each rounded.
// The average width is that of the 52 letters A-Z and a-z, rounded.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QFont>

namespace velunor::gui {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}

  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int width, int height) const;

  // A pixel position of a control made at run time was given for the templates' own font
  // ("MS Sans Serif" 8: base units 6 by 13); scaled here to the desktop font, so such
  // controls keep their place among the template's controls.
  QRect ScaleTemplatePixels(int x, int y, int width, int height) const;

  int baseWidth() const { return baseWidth_; }
  int baseHeight() const { return baseHeight_; }

 private:
  int baseWidth_ = 6;
  int baseHeight_ = 13;
};

}  // namespace velunor::gui
