/*
 * Settles which COD file the run uses and leaves its path in state.image.codFilePath; the contents
 * are not read here. A file named in the options wins, then the default file of the mode if it
 * exists, and the open dialog is the last resort. Production mode looks in the model folder and
 * asks before it opens the dialog, while the other modes look at the autostart path and go to the
 * dialog directly.
 */
#include "update/SelectCodFile.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "core/Session.h"
#include "image/ModelFolders.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"
#include "update/ProgramPath.h"

namespace velunor {

namespace {

// The existence test of the selection: files and folders alike.
bool PathExists(const std::string& path) {
  std::error_code error;
  // An empty path counts as missing, and the error_code overload makes a failed lookup count as
  // missing too instead of throwing.
  return !path.empty() && std::filesystem::exists(FileSystemPath(path), error);
}

bool ChooseInDialog(Session& session) {
  SessionState& state = session.state;
  OpenFileRequest request;
  request.title = "Open COD File for " + std::to_string(state.readings.serialNumber);
  request.filters = {{"COD File (*.COD)", "*.COD"}, {"Updater File (*.UPD)", "*.UPD"}};
  request.selectedFilter = 0;
  request.initialPath = state.image.codFilePath;
  // Without an earlier choice the dialog opens where this instrument's files are.
  request.initialFolder = ModelFolderPath(state);
  request.defaultExtension = "cod";
  const OpenFileResult result = session.desktop().OpenFile(request);
  if (!result.chosen) {
    // A dismissed dialog leaves codFilePath as it was; the false returned here ends the
    // preparation.
    LogEvent(session, EV_INFO, "OpenFileDialog Error", kNoText,
             static_cast<std::int32_t>(result.extendedError));
    return false;
  }
  state.image.codFilePath = result.path;
  return true;
}

}  // namespace

bool SelectCodFile(Session& session) {
  SessionState& state = session.state;
  LogEvent(session, EV_INFO, key::kMessage,
           "Look for update file for " + std::to_string(state.readings.serialNumber));

  // A file named on the command line was chosen before the run began.
  if (!state.options.namedCodFile.empty()) {
    // Existence is not tested here, and neither a question nor the dialog follows.
    state.image.codFilePath = state.options.namedCodFile;
    LogEvent(session, EV_INFO, key::kMessage, state.image.codFilePath + " will be used.");
    return true;
  }

  std::string candidate;
  if (state.options.productionMode) {
    // ShippedOrOwn compares against exeFolder, so the split has to be done before the candidate is
    // built.
    SplitProgramPath(session);
    candidate = ShippedOrOwn(session, ModelFolderPath(state) + kDefaultCodName);
    if (!PathExists(candidate)) {
      const int answer = session.desktop().MessageBox(
          {"Default COD file not found. \n\r" + candidate +
               "\n \n\r\r Press OK to select a COD file.",
           kDefaultMissingCaption, MbButtons::OkCancel, MbIcon::Question, MbOwner::MainWindow});
      // Any answer but OK stops the selection, a closed box included.
      if (answer != kIdOk) {
        LogEvent(session, EV_WARNING, kDefaultMissingCaption, candidate);
        LogEvent(session, EV_INFO, key::kMessage, "COD file not found");
        return false;
      }
      return ChooseInDialog(session);
    }
    LogEvent(session, EV_INFO, key::kMessage, candidate + " will be used.");
    session.desktop().RepaintMainWindow();
    session.clock.Sleep(1000);
  } else {
    candidate = ShippedOrOwn(session, state.image.autostartPath);
  }

  // Outside production this is the first existence test. In production the file was found above,
  // and the test catches one that vanished during the pause, which then leads to the dialog.
  if (PathExists(candidate)) {
    state.image.codFilePath = candidate;
    LogEvent(session, EV_INFO, "Autostart file", candidate);
    return true;
  }
  return ChooseInDialog(session);
}

}  // namespace velunor
