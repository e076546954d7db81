// src/core/Desktop.h
//
// Everything the core needs of a windowing user interface: message boxes, the modal
// dialogs 105, 106 and 107 (run on their DialogModel), the open-file dialog, and the main
// window's element operations by control id (core/ControlIds.h). The Qt front end, the
// terminal front end, the session's HeadlessDesktop and the tests' scripted desktop
// implement it. Calls come from the one user-interface thread; a modal call returns when
// the operator has answered. What each button set offers, what a box nobody answers takes
// and how a default extension is added are the same for every front end
// (core/MessageBoxAnswers.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/DialogModel.h"

namespace velunor {

enum class MbButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore };
enum class MbIcon { None, Information, Warning, Error, Question };
enum class MbOwner { MainWindow, Dialog, None };   // Dialog: the modal dialog open at the time

// Button codes, as the log records them ("Change S/N. User choice " logs 6, 7 or 2).
enum MbResult : int { kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5,
                      kIdYes = 6, kIdNo = 7 };

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  MbButtons buttons = MbButtons::Ok;
  MbIcon icon = MbIcon::None;
  MbOwner owner = MbOwner::MainWindow;
  // The answer that stops or changes nothing, where that is not the set's own (Cancel, No,
  // Abort, OK): Yes for a question that asks whether to abort.
  std::optional<int> safeAnswer = std::nullopt;
  // Only an operator may give the go-on answer: a script's blanket yes takes the safe one
  // (a write with no way back).
  bool operatorOnly = false;
};

struct FileFilter {
  std::string name;      // "COD File (*.COD)"
  std::string pattern;   // "*.COD"
};

struct OpenFileRequest {
  std::string title;
  std::vector<FileFilter> filters;
  int selectedFilter = 0;
  std::string initialPath;        // the previous choice, preset in the dialog
  std::string defaultExtension;   // appended to a typed name without one
  std::string initialFolder;      // where the dialog opens without a previous choice
};

struct OpenFileResult {
  bool chosen = false;
  std::string path;
  std::uint32_t extendedError = 0;   // 0 after a cancel
};

enum class CursorKind { Normal, Wait };

class Desktop {
 public:
  virtual ~Desktop() = default;

  virtual int MessageBox(const MessageBoxRequest& request) = 0;   // returns an MbResult
  virtual int RunModalDialog(DialogModel& dialog) = 0;             // returns dialog.Result()
  virtual OpenFileResult OpenFile(const OpenFileRequest& request) = 0;

  // Main window elements.
  virtual void SetElementText(int controlId, std::string_view text) = 0;
  virtual void ShowElement(int controlId, bool shown) = 0;
  virtual void EnableElement(int controlId, bool enabled) = 0;
  virtual void SetProgressRange(int low, int high) = 0;
  virtual void SetProgressPosition(int position) = 0;

  // The port box (1004): a drop-down list with an edit field.
  virtual void ClearPortList() = 0;
  virtual int AddPortListItem(std::string_view item) = 0;    // index of the new entry
  virtual void SelectPortListItem(int index) = 0;            // also fills the edit field
  virtual void SetPortBoxText(std::string_view text) = 0;
  virtual std::string PortBoxText() = 0;
  virtual std::vector<std::string> PortListItems() = 0;

  virtual void SetWindowTitle(std::string_view title) = 0;
  virtual void ShowMainWindow(bool shown) = 0;
  virtual void RepaintMainWindow() = 0;
  virtual CursorKind SetCursor(CursorKind cursor) = 0;      // returns the cursor it replaces
  virtual void OpenDocument(const std::string& path) = 0;  // "View report"
};

}  // namespace velunor
