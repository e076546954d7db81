// tests/support/ScriptedDesktop.h
//
// A Desktop for tests: it remembers what the main window shows (texts by control id,
// visibility, enabled state, progress, port list, title, cursor), records every message
// box, dialog and open-file request in order, and answers them from scripts the test
// queues. An unscripted message box fails the test and answers Cancel (OK for an OK-only
// box is answered without a script when `autoOk` is on, the default).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Desktop.h"

namespace velunor::test {

class ScriptedDesktop : public Desktop {
 public:
  // Scripts.
  void AnswerBox(int answer) { boxAnswers.push_back(answer); }
  // The handler plays the operator on the open dialog (it may call Command until Ended).
  void OnDialog(int templateId, std::function<void(DialogModel&)> handler) {
    dialogScripts[templateId].push_back(std::move(handler));
  }
  void AnswerOpenFile(OpenFileResult result) { openFileAnswers.push_back(std::move(result)); }

  // Desktop.
  int MessageBox(const MessageBoxRequest& request) override;
  int RunModalDialog(DialogModel& dialog) override;
  OpenFileResult OpenFile(const OpenFileRequest& request) override;
  void SetElementText(int controlId, std::string_view text) override;
  void ShowElement(int controlId, bool shown) override { visible[controlId] = shown; }
  void EnableElement(int controlId, bool on) override { enabled[controlId] = on; }
  void SetProgressRange(int low, int high) override {
    progressLow = low;
    progressHigh = high;
  }
  void SetProgressPosition(int position) override { progress = position; }
  void ClearPortList() override { portList.clear(); }
  int AddPortListItem(std::string_view item) override;
  void SelectPortListItem(int index) override;
  void SetPortBoxText(std::string_view text) override { portBoxText = std::string(text); }
  std::string PortBoxText() override { return portBoxText; }
  std::vector<std::string> PortListItems() override { return portList; }
  void SetWindowTitle(std::string_view title) override { windowTitle = std::string(title); }
  void ShowMainWindow(bool shown) override { mainWindowShown = shown; }
  void RepaintMainWindow() override { ++repaints; }
  CursorKind SetCursor(CursorKind next) override;
  void OpenDocument(const std::string& path) override { openedDocuments.push_back(path); }

  std::string Text(int controlId) const;
  bool Visible(int controlId) const;   // unknown controls count as visible
  bool Enabled(int controlId) const;   // unknown controls count as enabled

  // What the window shows.
  std::map<int, std::string> texts;
  std::map<int, bool> visible;
  std::map<int, bool> enabled;
  std::vector<std::string> statusHistory;    // every text given to the status line
  std::vector<std::string> headingHistory;
  int progressLow = 0, progressHigh = 100, progress = 0;
  std::vector<std::string> portList;
  int selectedPort = -1;
  std::string portBoxText;
  std::string windowTitle;
  bool mainWindowShown = true;
  int repaints = 0;
  CursorKind cursor = CursorKind::Normal;
  std::vector<std::string> openedDocuments;

  // What was asked, in order.
  std::vector<MessageBoxRequest> boxes;
  std::vector<int> dialogsRun;               // template ids
  std::vector<OpenFileRequest> openFileRequests;

  bool autoOk = true;
  std::deque<int> boxAnswers;
  // When set, answers every box the queue does not (a test whose questions vary by case).
  std::function<int(const MessageBoxRequest&)> answerOtherBoxes;
  std::map<int, std::deque<std::function<void(DialogModel&)>>> dialogScripts;
  std::deque<OpenFileResult> openFileAnswers;
};

}  // namespace velunor::test
