// tests/win32/WalkDriver.h
//
// Drives velunor-updater's windows from a script, for the walks under wine: every 50 ms it
// looks for the window the next step names (a visible, enabled top-level window of the
// program whose caption begins with the step's caption and that has the step's control)
// and, once the step's control is
// there, acts as the operator would: presses a button (the WM_COMMAND a click sends), ticks
// a box, types a text, waits for a text, opens a menu item or saves a screenshot of the
// window as a BMP file. A step that cannot be done within its time ends the program with
// status 3 and says which step and which windows there were.
//
// A script line:  caption | action | control id | argument   ("#" starts a comment)
//   click ID            press the button ID           text ID VALUE   type VALUE into ID
//   check ID            click the check box ID        expect ID VALUE wait until ID shows VALUE
//   radio ID            click the radio button ID
//   menu COMMAND        choose a system menu item     shot ID NAME    save NAME.bmp (ID: 0,
//                                                                     or a control it shows)
//   close ID            close the window              optional-click ID  press if there, else go on
//   context             open the context menu         menushot 0 NAME  save the open menu, close it
//   over ID             the window is centred on the main window (shown or hidden)
//   screen 0 NAME       save the whole screen as NAME.bmp
//   disabled ID TEXT    wait until ID is shown disabled while the status line shows TEXT
//   has-line ID VALUE   wait until one of the lines ID shows is VALUE
//   fit 0               every text of the window shows whole: none is cut by its control
//                       or lies over another (the windows in a longer language)
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velunor::win {

struct WalkStep {
  std::string caption;
  std::string action;
  int id = 0;
  std::string argument;
  int line = 0;
};

std::vector<WalkStep> ParseWalkScript(const std::string& text);

class WalkDriver {
 public:
  WalkDriver(std::vector<WalkStep> steps, std::string shotFolder, std::uint32_t stepTimeoutMs);
  ~WalkDriver();
  void Start();

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Tick();
  bool TryStep(const WalkStep& step);
  bool Ready(const WalkStep& step) const;   // the step could be done now
  // The first window whose caption begins so and that has the control (0: any).
  HWND FindTarget(const std::string& caption, int controlId) const;
  HWND MainWindow() const;
  void Fail(const WalkStep& step, const std::string& why) const;
  bool SaveShot(HWND window, const std::string& name) const;

  std::vector<WalkStep> steps_;
  std::string shotFolder_;
  std::uint32_t stepTimeoutMs_;
  std::size_t next_ = 0;
  DWORD stepStarted_ = 0;
  int settleTicks_ = 0;
  bool inTick_ = false;
  HWND timerWindow_ = nullptr;
};

}  // namespace velunor::win
