// src/win/WinDesktop.h
//
// The core's Desktop on Win32: MessageBoxW with the request's buttons and icon, the modal
// dialogs drawn by ModelDialogWindow over the place of the main window, GetOpenFileNameW
// with the request's filters and default extension, and the main window's elements
// addressed by their control ids; texts as win/WindowText.h shows them.
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "core/Desktop.h"
#include "win/ModelDialogWindow.h"

namespace velunor::win {

class InputGate;

class WinDesktop final : public Desktop {
 public:
  WinDesktop(HWND mainWindow, const DialogLook& look, InputGate& gate);

  int MessageBox(const MessageBoxRequest& request) override;
  int RunModalDialog(DialogModel& dialog) override;
  OpenFileResult OpenFile(const OpenFileRequest& request) override;

  void SetElementText(int controlId, std::string_view text) override;
  void ShowElement(int controlId, bool shown) override;
  void EnableElement(int controlId, bool enabled) override;
  void SetProgressRange(int low, int high) override;
  void SetProgressPosition(int position) override;

  void ClearPortList() override;
  int AddPortListItem(std::string_view item) override;
  void SelectPortListItem(int index) override;
  void SetPortBoxText(std::string_view text) override;
  std::string PortBoxText() override;
  std::vector<std::string> PortListItems() override;

  void SetWindowTitle(std::string_view title) override;
  void ShowMainWindow(bool shown) override;
  void RepaintMainWindow() override;
  CursorKind SetCursor(CursorKind cursor) override;
  void OpenDocument(const std::string& path) override;

  bool WaitCursorShown() const { return cursor_ == CursorKind::Wait; }

 private:
  HWND Element(int controlId) const { return GetDlgItem(main_, controlId); }
  // A status text longer than its two lines (another language's) takes the room it needs
  // from the progress bar and the change list below it; a shorter one gives it back.
  void FitStatusLine();
  HWND Owner(MbOwner owner) const;

  HWND main_;
  DialogLook look_;
  InputGate& gate_;
  int openDialogs_ = 0;   // modal dialogs open
  CursorKind cursor_ = CursorKind::Normal;
  std::map<int, bool> heldButtons_;   // Next and Cancel while the wait cursor is up: their due state
};

}  // namespace velunor::win
