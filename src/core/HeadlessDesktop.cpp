/*
 * Answers at once instead of waiting for input, and remembers the cursor.
 */
#include "core/HeadlessDesktop.h"

#include "core/MessageBoxAnswers.h"

namespace velunor {

int HeadlessDesktop::MessageBox(const MessageBoxRequest& request) { return SafeAnswer(request); }

int HeadlessDesktop::RunModalDialog(DialogModel& dialog) {
  // A dialog that has already ended keeps its result.
  if (!dialog.Ended()) dialog.Close();
  return dialog.Result();
}

OpenFileResult HeadlessDesktop::OpenFile(const OpenFileRequest&) { return {}; }

CursorKind HeadlessDesktop::SetCursor(CursorKind cursor) {
  // The caller can restore this one later.
  const CursorKind previous = cursor_;
  cursor_ = cursor;
  return previous;
}

}  // namespace velunor
