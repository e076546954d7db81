#include "app/OptionsDialog.h"

#include "app/ServiceDownload.h"
#include "core/Session.h"
#include "core/SettingNames.h"
#include "core/Version.h"
#include "log/EventLog.h"
#include "log/Settings.h"

namespace velunor {

namespace {

constexpr std::size_t kServiceCodeCapacity = 255;   // with its terminator
constexpr std::size_t kCodeCompareLength = 9;       // characters of the port box compared

}  // namespace

std::string ServiceCode(Session& session) {
  std::string code = ReadSetting(session, setting::kServiceCode, kServiceCodeCapacity);
  return code.empty() ? std::string(kDefaultServiceCode) : code;
}

void OptionsDialog::Init() {
  LoadTemplate();
  SessionState& state = session_.state;
  SetText(kOptionsVersionId, GetVersionString());
  SetText(kOptionsLogId, OptionsLogCheckText(LogFilePath(session_)));
  SetChecked(kOptionsLogId, state.options.logToFile);
  SetChecked(kOptionsProductionId, state.options.productionMode);
  SetChecked(kOptionsAssignSerialId, state.options.assignSerial);
  SetChecked(kOptionsOverwriteId, state.options.overwriteSettings);
}

void OptionsDialog::Ok() {
  const std::string boxText =
      session_.desktop().PortBoxText().substr(0, kCodeCompareLength);
  if (boxText == ServiceCode(session_)) {
    Control(kOptionsDownloadId).visible = true;
    return;
  }
  SessionState& state = session_.state;
  state.options.logToFile = Checked(kOptionsLogId);
  state.options.productionMode = Checked(kOptionsProductionId);
  state.options.assignSerial = Checked(kOptionsAssignSerialId);
  state.options.overwriteSettings = Checked(kOptionsOverwriteId);
  EndDialog(kOptionsEndOk);
}

void OptionsDialog::Download() {
  RunServiceDownload(session_, session_.desktop().PortBoxText());
}

void OptionsDialog::Command(int controlId) {
  if (Ended()) return;
  if (controlId == kOptionsOkId) {
    Ok();
  } else if (controlId == kOptionsDownloadId && Control(kOptionsDownloadId).visible) {
    Download();
  } else if (controlId == kDialogCancelId) {
    Close();   // Esc: as the close box, nothing ticked is applied
  }
}

void OptionsDialog::Close() {
  if (!Ended()) EndDialog(kOptionsEndClosed);
}

}  // namespace velunor
