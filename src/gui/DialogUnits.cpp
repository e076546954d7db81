/*
 * Turns template measures into pixels with two base units taken from a font. The constructor
 * settles the base units once, and the conversions all go through MulDiv, so positions and sizes
 * round alike.
 */
#include "gui/DialogUnits.h"

#include <QtGui/QFontMetrics>

namespace velunor::gui {

namespace {

constexpr int kTemplateBaseWidth = 6;
constexpr int kTemplateBaseHeight = 13;

// MulDiv: a * b / c rounded to the nearest integer.
int MulDiv(int a, int b, int c) {
  // Widened before multiplying, so a large product cannot overflow int.
  const long long product = static_cast<long long>(a) * b;
  // Half the divisor is added away from zero before the truncating division: 7 units at base 6
  // give (42 + 2) / 4 = 11, and -7 gives -11.
  return static_cast<int>(product >= 0 ? (product + c / 2) / c : (product - c / 2) / c);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Adding half of 52 rounds the average: a total of 338 gives 7, 337 gives 6.
  baseWidth_ = (letters + 26) / 52;
  baseHeight_ = metrics.height();
  if (baseWidth_ <= 0) baseWidth_ = kTemplateBaseWidth;
  if (baseHeight_ <= 0) baseHeight_ = kTemplateBaseHeight;
}

int DialogUnits::X(int units) const { return MulDiv(units, baseWidth_, 4); }
int DialogUnits::Y(int units) const { return MulDiv(units, baseHeight_, 8); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  return QRect(X(x), Y(y), X(width), Y(height));
}

QRect DialogUnits::ScaleTemplatePixels(int x, int y, int width, int height) const {
  return QRect(MulDiv(x, baseWidth_, kTemplateBaseWidth), MulDiv(y, baseHeight_, kTemplateBaseHeight),
               MulDiv(width, baseWidth_, kTemplateBaseWidth),
               MulDiv(height, baseHeight_, kTemplateBaseHeight));
}

}  // namespace velunor::gui
