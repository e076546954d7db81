/*
 * Creates the model folder and writes the modified COD file into it, asking the operator at either
 * failure whether to go on. The two questions lean opposite ways: the folder box stops only on
 * Cancel, the save box goes on only with Yes.
 */
#include "update/SaveModifiedCod.h"

#include <string>

#include "core/Session.h"
#include "image/ModelFolders.h"
#include "image/SaveCod.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"

namespace velunor {

bool SaveModifiedCod(Session& session) {
  const ModelFolder folder = CreateModelFolder(session);
  if (!folder.usable) {
    const int answer = session.desktop().MessageBox({folder.errorText, kFolderErrorCaption,
                                                     MbButtons::OkCancel, MbIcon::Warning,
                                                     MbOwner::MainWindow});
    if (answer == kIdCancel) {
      // The cause is noted here because PrepareImage passes on only an outcome word when this step
      // returns false.
      NoteRunCause(session.state, folder.errorText);
      return false;
    }
  }
  // The write is tried even after a folder error the operator accepted, so a second box can
  // follow.
  if (WriteModifiedCod(session)) return true;

  const SessionState& state = session.state;
  const std::string text = std::string(kCodNotSavedStatus) + " in\r\n" + ModelFolderPath(state) +
                           "\r\n(" + state.image.codSaveProblem + ").\r\n" + kCodNotSavedQuestion;
  const int answer = session.desktop().MessageBox(
      {text, kCodNotSavedCaption, MbButtons::YesNo, MbIcon::Warning, MbOwner::MainWindow});
  if (answer == kIdYes) return true;
  LogEvent(session, EV_INFO, key::kMessage, kCodNotSavedStatus);
  return false;
}

}  // namespace velunor
