// src/win/WinApp.h
//
// The Windows desktop wizard put together for one Session: the main window made from
// template 102 as a modeless dialog, its pictures and heading font, the menu button (bottom
// left), the system menu and the context menu with "&About...", "&Options...",
// "&Verify...", "&Restore..." and "&Station..." (the station window, win/StationWindow.h, one at a time,
// with the offered ports), and the WinDesktop attached to the session. It
// forwards the window's presses to the core (Next and Back to the wizard, "View report" to
// the report) and opens the About box and the modeless Options windows. Next, Back and the
// Options window's buttons run inside a busy scope of the gate, so the input meant for these
// windows while an operation runs is dropped.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "win/InputGate.h"
#include "win/ModelDialogWindow.h"
#include "win/StationWindow.h"

namespace velunor {
struct Session;
}

namespace velunor::win {

class WinDesktop;

// "Velunor Downloader\r\nVersion: 4.7.0.0\r\nCopyright (C) 2005 Velunor"
std::string AboutText();
// "About Velunor Downloader"
std::string AboutCaption();

class WinApp {
 public:
  WinApp(Session& session, InputGate& gate);
  ~WinApp();
  WinApp(const WinApp&) = delete;
  WinApp& operator=(const WinApp&) = delete;

  // InitMainWindow, then the window shown centred on the screen.
  void Start();
  // The message loop until the main window is closed; returns the exit code.
  int Run();

  HWND mainWindow() const { return main_; }
  Session& session() { return session_; }

  void PressNext();
  void PressBack();
  void OpenOptions();
  void ShowAbout();
  void Verify();   // the menu's Verify: read the PLC back and compare, writing nothing
  void Restore();  // the menu's Restore: write a saved program back, then verify it
  void OpenStation();
  void ShowManual();   // the menu's Help: manual.html beside the program, in the browser
  StationWindow* stationWindow() const { return station_.get(); }
  void Close();

 private:
  static INT_PTR CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Dress();
  void ShowContextMenu(POINT at);

  Session& session_;
  InputGate& gate_;
  HWND main_ = nullptr;
  HFONT headingFont_ = nullptr;
  HFONT stepHeadingFont_ = nullptr;
  std::vector<HBITMAP> pictures_;
  DialogLook look_;
  std::unique_ptr<WinDesktop> desktop_;
  std::vector<std::unique_ptr<ModelDialogWindow>> optionsWindows_;
  std::unique_ptr<StationWindow> station_;
};

}  // namespace velunor::win
