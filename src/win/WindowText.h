// src/win/WindowText.h
//
// The texts of windows and controls through the wide calls. What the core hands over is
// ISO 8859-1 with a character past it as its UTF-8 (core/TypedText.h: a folder named
// outside the ANSI code page, a "€" typed), shown whole. Paths are shown with backslashes
// (core/ShownPaths.h). What a window holds is read back the same way, whole.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace velunor::win {

// The wide text shown for a text of the core (both rules above).
std::wstring ShownText(std::string_view text);

// Sets the window's text to ShownText(text) unless it holds that already (so an edit field
// keeps its caret while its model says the same).
void SetShownText(HWND window, std::string_view text);

// The whole text of a window or control, of any length, as a core text; empty when none.
std::string WindowText(HWND window);

}  // namespace velunor::win
