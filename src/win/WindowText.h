// src/win/WindowText.h
//
// The whole text of a window or control (GetWindowTextA), of any length; empty when it has
// none.
#pragma once

#include <windows.h>

#include <string>

namespace velunor::win {

std::string WindowText(HWND window);

}  // namespace velunor::win
