#include "gui/GuiFonts.h"

#include <QtGui/QFontMetrics>

namespace velunor::gui {

namespace {

constexpr int kHeadingCellHeight = 22;     // for the templates' font, 13 pixels high
constexpr int kTemplateFontHeight = 13;

}  // namespace

GuiFonts MakeGuiFonts(const QFont& desktopFont) {
  GuiFonts fonts;
  fonts.dialog = desktopFont;

  // A positive height asks for the cell height (the character height with its leading),
  // so the largest pixel size whose line height fits is taken.
  const int desktopHeight = QFontMetrics(desktopFont).height();
  const int cellHeight = kHeadingCellHeight * desktopHeight / kTemplateFontHeight;
  QFont heading(QStringLiteral("Serif"));
  heading.setStyleHint(QFont::Serif);
  heading.setWeight(QFont::Normal);
  int pixelSize = cellHeight;
  for (; pixelSize > 6; --pixelSize) {
    heading.setPixelSize(pixelSize);
    if (QFontMetrics(heading).height() <= cellHeight) break;
  }
  heading.setPixelSize(pixelSize);
  fonts.heading = heading;

  fonts.stepHeading = desktopFont;
  fonts.stepHeading.setWeight(QFont::DemiBold);
  return fonts;
}

}  // namespace velunor::gui
