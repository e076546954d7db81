#include "core/HeadlessDesktop.h"

#include "core/MessageBoxAnswers.h"

namespace velunor {

int HeadlessDesktop::MessageBox(const MessageBoxRequest& request) { return SafeAnswer(request); }

int HeadlessDesktop::RunModalDialog(DialogModel& dialog) {
  if (!dialog.Ended()) dialog.Close();
  return dialog.Result();
}

OpenFileResult HeadlessDesktop::OpenFile(const OpenFileRequest&) { return {}; }

void HeadlessDesktop::ClearPortList() { portList_.clear(); }

int HeadlessDesktop::AddPortListItem(std::string_view item) {
  portList_.emplace_back(item);
  return static_cast<int>(portList_.size()) - 1;
}

void HeadlessDesktop::SelectPortListItem(int index) {
  if (index >= 0 && index < static_cast<int>(portList_.size())) portBoxText_ = portList_[index];
}

void HeadlessDesktop::SetPortBoxText(std::string_view text) { portBoxText_ = std::string(text); }

CursorKind HeadlessDesktop::SetCursor(CursorKind cursor) {
  const CursorKind previous = cursor_;
  cursor_ = cursor;
  return previous;
}

}  // namespace velunor
