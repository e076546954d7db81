// src/win/WindowText.h
//
// The texts of windows and controls through the wide calls. What the core hands over is
// ISO 8859-1, except a path the platform found, which is UTF-8 (a folder named outside the
// ANSI code page): a text that is valid UTF-8 is shown as such, any other as ISO 8859-1.
// Paths are shown with backslashes (platform/win32/WindowsPaths.h). What a window holds is read back
// as ISO 8859-1 (a character outside it becomes "?").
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

// The whole text of a window or control, of any length, in ISO 8859-1; empty when none.
std::string WindowText(HWND window);

}  // namespace velunor::win
