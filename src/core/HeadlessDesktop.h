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
#include "core/PortBox.h"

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

  void ClearPortList() override { portBox_.Clear(); }
  int AddPortListItem(std::string_view item) override { return portBox_.Add(item); }
  void SelectPortListItem(int index) override { portBox_.Select(index); }
  void SetPortBoxText(std::string_view text) override { portBox_.text = std::string(text); }
  std::string PortBoxText() override { return portBox_.text; }
  std::vector<std::string> PortListItems() override { return portBox_.items; }

  void SetWindowTitle(std::string_view) override {}
  void ShowMainWindow(bool) override {}
  void RepaintMainWindow() override {}
  CursorKind SetCursor(CursorKind cursor) override;
  void OpenDocument(const std::string&) override {}

 private:
  PortBox portBox_;
  CursorKind cursor_ = CursorKind::Normal;
};

}  // namespace velunor
