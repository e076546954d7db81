/*
 * Each request is recorded before an answer is looked for, so unscripted ones show up in the lists
 * as well. Answers are taken from the front of their queues; when none is left, the test is marked
 * as failed and a cancelling or empty result goes back, which lets the code under test run on
 * instead of hanging. Window calls just overwrite the remembered state.
 */
#include "ScriptedDesktop.h"

#include <gtest/gtest.h>

#include "core/ControlIds.h"

namespace velunor::test {

// With autoOk on, OK-only boxes never touch the queue, so an answer queued for one would go to the
// next question. The fallback handler is asked only once the queue is empty.
int ScriptedDesktop::MessageBox(const MessageBoxRequest& request) {
  boxes.push_back(request);
  if (request.buttons == MbButtons::Ok && autoOk) return kIdOk;
  if (boxAnswers.empty() && answerOtherBoxes) return answerOtherBoxes(request);
  if (boxAnswers.empty()) {
    ADD_FAILURE() << "unscripted message box: " << request.caption << " / " << request.text;
    return kIdCancel;
  }
  const int answer = boxAnswers.front();
  boxAnswers.pop_front();
  return answer;
}

int ScriptedDesktop::RunModalDialog(DialogModel& dialog) {
  dialogsRun.push_back(dialog.TemplateId());
  dialog.Init();
  dialog.Activate();
  auto& scripts = dialogScripts[dialog.TemplateId()];
  if (scripts.empty()) {
    ADD_FAILURE() << "unscripted dialog " << dialog.TemplateId();
    dialog.Command(kDialogCancelId);
    // The dialog may ignore the cancel command, so it is closed outright if still open.
    if (!dialog.Ended()) dialog.Close();
    return dialog.Result();
  }
  // Taken off the queue before it runs, so a script that opens the same template again gets the
  // next script rather than itself.
  auto script = std::move(scripts.front());
  scripts.pop_front();
  script(dialog);
  if (!dialog.Ended()) {
    ADD_FAILURE() << "dialog " << dialog.TemplateId() << " left open by its script";
    dialog.Close();
  }
  return dialog.Result();
}

OpenFileResult ScriptedDesktop::OpenFile(const OpenFileRequest& request) {
  openFileRequests.push_back(request);
  if (openFileAnswers.empty()) {
    ADD_FAILURE() << "unscripted open-file dialog: " << request.title;
    return {};
  }
  OpenFileResult answer = openFileAnswers.front();
  openFileAnswers.pop_front();
  return answer;
}

void ScriptedDesktop::SetElementText(int controlId, std::string_view text) {
  texts[controlId] = std::string(text);
  // The history keeps texts that are later overwritten, repeats included.
  if (controlId == ctl::kStatusLine) statusHistory.emplace_back(text);
  if (controlId == ctl::kHeading) headingHistory.emplace_back(text);
}

int ScriptedDesktop::AddPortListItem(std::string_view item) {
  portList.emplace_back(item);
  return static_cast<int>(portList.size()) - 1;
}

// An index outside the list, such as -1, is still remembered but leaves the box text alone.
void ScriptedDesktop::SelectPortListItem(int index) {
  selectedPort = index;
  if (index >= 0 && index < static_cast<int>(portList.size())) portBoxText = portList[index];
}

CursorKind ScriptedDesktop::SetCursor(CursorKind next) {
  const CursorKind previous = cursor;
  cursor = next;
  return previous;
}

std::string ScriptedDesktop::Text(int controlId) const {
  auto found = texts.find(controlId);
  return found == texts.end() ? std::string() : found->second;
}

bool ScriptedDesktop::Visible(int controlId) const {
  auto found = visible.find(controlId);
  return found == visible.end() || found->second;
}

bool ScriptedDesktop::Enabled(int controlId) const {
  auto found = enabled.find(controlId);
  return found == enabled.end() || found->second;
}

}  // namespace velunor::test
