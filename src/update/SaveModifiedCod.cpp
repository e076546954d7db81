#include "update/SaveModifiedCod.h"

#include "core/Session.h"
#include "image/SaveCod.h"

namespace velunor {

bool SaveModifiedCod(Session& session) {
  const ModelFolder folder = CreateModelFolder(session);
  if (!folder.usable) {
    const int answer = session.desktop().MessageBox({folder.errorText, kFolderErrorCaption,
                                                     MbButtons::OkCancel, MbIcon::Warning,
                                                     MbOwner::MainWindow});
    if (answer == kIdCancel) {
      NoteRunCause(session.state, folder.errorText);
      return false;
    }
  }
  WriteModifiedCod(session);
  return true;
}

}  // namespace velunor
