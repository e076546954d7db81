// src/win/DesktopWizard.h
//
// The Windows desktop wizard as a whole program: one Run on the real clock, the registry and
// the COM ports as the options ask, each wait pumping the thread's messages; the main
// window with the port preselected by --port; the message loop until the main window is
// closed. A capture file that cannot be made is said in a message box and ends the program
// with status 2 before the line is touched. `started`, when set, is called once the main
// window shows. The status at the end is that of the last run's outcome (app/ExitStatus.h).
#pragma once

#include <functional>

#include "win/WinOptions.h"

namespace velunor::win {

class WinApp;

int RunDesktopWizard(const WinOptions& options, const std::function<void(WinApp&)>& started);

}  // namespace velunor::win
