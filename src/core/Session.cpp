/*
 * Prepares a session's root folder and runs dialogs by template.
 */
#include "core/Session.h"

#include <utility>

namespace velunor {

Session::Session(Clock& clock, SettingsStore& settings, PortOpener& ports, FileStore& files,
                 Platform platform)
    : clock(clock), settings(settings), ports(ports), files(files), platform(std::move(platform)) {
  // RootFile joins by plain concatenation, so the slash must be there. The parameter of the same
  // name has been moved from, hence this->.
  if (!this->platform.rootFolder.empty() && this->platform.rootFolder.back() != '/') {
    this->platform.rootFolder += '/';
  }
  state.report.reportFolder = this->platform.rootFolder;
}

int RunDialog(Session& session, int templateId) {
  std::unique_ptr<DialogModel> dialog = session.dialogs().MakeDialog(templateId);
  // A dialog already ended when made, as the cancelled ones are, never reaches the desktop.
  if (dialog->Ended()) return dialog->Result();
  return session.desktop().RunModalDialog(*dialog);
}

}  // namespace velunor
