// src/core/HeadlessDesktop.h
//
// The desktop of a session no front end has attached to. Every question takes its safe
// answer (core/MessageBoxAnswers.h: Cancel, No or Abort, OK for an OK-only box, Yes where
// a box asks whether to abort); every dialog is closed by its close box, which cancels it;
// the open-file dialog chooses nothing. The main window's elements are kept only as far as
// the core reads them back (the port box and its list, the cursor); nothing is shown.
#pragma once

#include <string>
#include <vector>

#include "core/Desktop.h"

namespace velunor {

class HeadlessDesktop final : public Desktop {
 public:
  int MessageBox(const MessageBoxRequest& request) override;
  int RunModalDialog(DialogModel& dialog) override;
  OpenFileResult OpenFile(const OpenFileRequest& request) override;

  void SetElementText(int, std::string_view) override {}
  void ShowElement(int, bool) override {}
  void EnableElement(int, bool) override {}
  void SetProgressRange(int, int) override {}
  void SetProgressPosition(int) override {}

  void ClearPortList() override;
  int AddPortListItem(std::string_view item) override;
  void SelectPortListItem(int index) override;
  void SetPortBoxText(std::string_view text) override;
  std::string PortBoxText() override { return portBoxText_; }
  std::vector<std::string> PortListItems() override { return portList_; }

  void SetWindowTitle(std::string_view) override {}
  void ShowMainWindow(bool) override {}
  void RepaintMainWindow() override {}
  CursorKind SetCursor(CursorKind cursor) override;
  void OpenDocument(const std::string&) override {}

 private:
  std::vector<std::string> portList_;
  std::string portBoxText_;
  CursorKind cursor_ = CursorKind::Normal;
};

}  // namespace velunor
