#include "app/OptionsDialog.h"

#include "app/ServiceDownload.h"
#include "core/Session.h"
#include "core/SettingNames.h"
#include "core/Version.h"
#include "log/Settings.h"
#include "log/EventLog.h"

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
  caption = kOptionsCaption;
  SessionState& state = session_.state;
  ControlState& version = Control(kOptionsVersionId);
  version.kind = ControlKind::Static;
  version.text = GetVersionString();

  auto box = [this](int id, std::string text, bool on) {
    ControlState& c = Control(id);
    c.kind = ControlKind::CheckBox;
    c.text = std::move(text);
    c.checked = on;
  };
  box(kOptionsLogId, "Write log to '" + LogFilePath(session_) + "' ", state.logToFile);
  box(kOptionsProductionId, "Production mode", state.productionMode);
  box(kOptionsAssignSerialId, "Assign serial number to system", state.assignSerial);
  box(kOptionsOverwriteId, "Overwrite old settings of device with COD file",
      state.overwriteSettings);

  ControlState& ok = Control(kOptionsOkId);
  ok.kind = ControlKind::DefaultButton;
  ok.text = "OK";
  ControlState& download = Control(kOptionsDownloadId);
  download.kind = ControlKind::Button;
  download.text = "Download";
  download.visible = false;
}

void OptionsDialog::Ok() {
  const std::string boxText =
      session_.desktop().PortBoxText().substr(0, kCodeCompareLength);
  if (boxText == ServiceCode(session_)) {
    Control(kOptionsDownloadId).visible = true;
    return;
  }
  SessionState& state = session_.state;
  state.logToFile = Checked(kOptionsLogId);
  state.productionMode = Checked(kOptionsProductionId);
  state.assignSerial = Checked(kOptionsAssignSerialId);
  state.overwriteSettings = Checked(kOptionsOverwriteId);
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
  }
}

void OptionsDialog::Close() {
  if (!Ended()) EndDialog(kOptionsEndClosed);
}

}  // namespace velunor
