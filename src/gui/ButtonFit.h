// src/gui/ButtonFit.h
//
// A button's text in another language can be wider than the button the template gives it.
// FitButtonTexts widens each push button of `window` that is too narrow for its text. The
// buttons of one row keep their order and their gaps: a row whose last button ends in the
// window's last fifth keeps its right edge and the buttons before it move left; a row on
// the left keeps its left edge and the buttons after it move right.
#pragma once

class QWidget;

namespace velunor::gui {

void FitButtonTexts(QWidget* window);

}  // namespace velunor::gui
