// src/launch/StationDesktop.h
//
// The Desktop of one station unit. Nobody sits in front of it: the batch answers
// (StationAnswers) answer the configuration pages, the parameter editor and the serial number
// dialog (its number from the unit's allotment), the station's own driver presses the
// wizard's pages, and a box that more than one button could answer goes to `ask`, which
// waits for the operator's answer for this unit (with --yes, a box that asks whether to go on
// takes its go-on answer without asking). A box with the OK button alone is shown as the
// unit's state and needs no answer. The serial number dialog is answered once; should it
// open again (its number not confirmed), it is cancelled. A batch answer a dialog refuses cancels that dialog, so
// the unit ends cancelled, and is kept as problem(). The status line and the progress bar
// are passed on as the unit's state and progress. Called only on the unit's own thread.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Desktop.h"
#include "core/PortBox.h"
#include "launch/Station.h"

namespace velunor {

struct StationDesktopHooks {
  std::function<void(const std::string& text)> stateChanged;   // the status line, or a box
  std::function<void(int position, int low, int high)> progressChanged;
  std::function<int(const MessageBoxRequest& request)> ask;      // blocks; an MbResult
  // The serial number the unit's dialog takes, asked when the dialog opens; empty: the
  // dialog keeps the number it shows. Nothing from it: no number could be allotted, and the
  // dialog is cancelled with `why` as the problem.
  std::function<std::optional<std::string>(std::string& why)> allotSerial;
};

class StationDesktop final : public Desktop {
 public:
  StationDesktop(const StationAnswers& answers, StationDesktopHooks hooks);

  const std::string& problem() const { return problem_; }

  int MessageBox(const MessageBoxRequest& request) override;
  int RunModalDialog(DialogModel& dialog) override;
  OpenFileResult OpenFile(const OpenFileRequest& request) override;

  void SetElementText(int controlId, std::string_view text) override;
  void ShowElement(int, bool) override {}
  void EnableElement(int, bool) override {}
  void SetProgressRange(int low, int high) override;
  void SetProgressPosition(int position) override;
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

  std::string ElementText(int controlId) const;

 private:
  void AnswerConfig(DialogModel& dialog);
  void AnswerSerial(DialogModel& dialog);
  void AnswerParams(DialogModel& dialog);
  void Refuse(const std::string& why);

  const StationAnswers& answers_;
  StationDesktopHooks hooks_;
  std::string problem_;
  int serialDialogs_ = 0;
  std::string serialGiven_;   // the number the first serial dialog took
  std::map<int, std::string> texts_;
  int progressLow_ = 0;
  int progressHigh_ = 400;
  int progress_ = 0;
  PortBox portBox_;
  CursorKind cursor_ = CursorKind::Normal;
};

}  // namespace velunor
