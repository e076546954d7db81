#include "app/OptionsDialog.h"

#include "app/CommonOptions.h"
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
constexpr std::size_t kFlagSettingCapacity = 8;

}  // namespace

// A setting stored as empty counts as not set, so the code in force is never empty.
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
  SetChecked(kOptionsRepeatId, state.options.repeatExchanges);
  SetChecked(kOptionsVerifyAfterId, state.options.verifyAfter);
  SetChecked(kOptionsSkipIdenticalId, state.options.skipIdentical);
  SetText(kOptionsAttemptsId, std::to_string(WriteAttemptsOf(state.options)));
  const std::optional<Language> kept = LanguageSetting(session_);
  SetChecked(kOptionsLanguageSystemId, !kept);
  SetChecked(kOptionsLanguageEnglishId, kept == Language::English);
  SetChecked(kOptionsLanguageGermanId, kept == Language::German);
}

int WriteAttemptsSetting(Session& session) {
  const int stored = ParseWriteAttempts(ReadSetting(session, setting::kWriteAttempts, kFlagSettingCapacity));
  return stored > 0 ? stored : kDefaultWriteAttempts;
}

bool RepeatExchangesSetting(Session& session) {
  return ReadSetting(session, setting::kRepeatExchanges, kFlagSettingCapacity) != "0";
}

bool VerifyAfterSetting(Session& session) {
  return ReadSetting(session, setting::kVerifyAfterWrite, kFlagSettingCapacity) == "1";
}

bool SkipIdenticalSetting(Session& session) {
  return ReadSetting(session, setting::kSkipIdentical, kFlagSettingCapacity) == "1";
}

void TakeStoredChoices(Session& session) {
  RunOptions& options = session.state.options;
  options.repeatExchanges = options.repeatExchanges && RepeatExchangesSetting(session);
  options.verifyAfter = options.verifyAfter || VerifyAfterSetting(session);
  options.skipIdentical = options.skipIdentical || SkipIdenticalSetting(session);
  if (options.writeAttempts == 0) options.writeAttempts = WriteAttemptsSetting(session);
  // Read whether or not the command line names a language, so that a run's log has the same
  // lines in every language.
  const std::optional<Language> kept = LanguageSetting(session);
  if (!options.language) options.language = kept.value_or(session.platform.systemLanguage);
}

std::optional<Language> LanguageSetting(Session& session) {
  const std::optional<Language> stored =
      ParseLanguage(ReadSetting(session, setting::kLanguage, kFlagSettingCapacity));
  if (stored == Language::Pseudo) return std::nullopt;   // a test language is never kept
  return stored;
}

void OptionsDialog::Ok() {
  const std::string boxText =
      session_.desktop().PortBoxText().substr(0, kCodeCompareLength);
  if (boxText == ServiceCode(session_)) {
    Control(kOptionsDownloadId).visible = true;
    return;
  }
  SessionState& state = session_.state;
  const int attempts = ParseWriteAttempts(Text(kOptionsAttemptsId));
  if (attempts == 0) {
    // Nothing is applied: the number in force is put back for the operator to change.
    SetText(kOptionsAttemptsId, std::to_string(WriteAttemptsOf(state.options)));
    focusControl = kOptionsAttemptsId;
    return;
  }
  if (attempts != WriteAttemptsOf(state.options)) {
    state.options.writeAttempts = attempts;
    WriteSetting(session_, setting::kWriteAttempts, std::to_string(attempts));
  }
  state.options.logToFile = Checked(kOptionsLogId);
  state.options.productionMode = Checked(kOptionsProductionId);
  state.options.assignSerial = Checked(kOptionsAssignSerialId);
  state.options.overwriteSettings = Checked(kOptionsOverwriteId);
  // The options kept between runs: a line known to be noisy stays known, and so do the
  // checks a site has chosen around the write.
  KeepChoice(kOptionsRepeatId, setting::kRepeatExchanges, state.options.repeatExchanges);
  KeepChoice(kOptionsVerifyAfterId, setting::kVerifyAfterWrite, state.options.verifyAfter);
  KeepChoice(kOptionsSkipIdenticalId, setting::kSkipIdentical, state.options.skipIdentical);
  KeepLanguage();
  EndDialog(kOptionsEndOk);
}

void OptionsDialog::KeepChoice(int checkBoxId, const char* settingName, bool& flag) {
  if (Checked(checkBoxId) == flag) return;
  flag = Checked(checkBoxId);
  WriteSetting(session_, settingName, flag ? "1" : "0");
}

void OptionsDialog::KeepLanguage() {
  std::string chosen;   // the system's language
  if (Checked(kOptionsLanguageEnglishId)) chosen = LanguageCode(Language::English);
  if (Checked(kOptionsLanguageGermanId)) chosen = LanguageCode(Language::German);
  const std::optional<Language> kept = LanguageSetting(session_);
  const std::string keptCode = kept ? std::string(LanguageCode(*kept)) : std::string();
  if (chosen != keptCode) WriteSetting(session_, setting::kLanguage, chosen);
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
  } else if (controlId == kOptionsLanguageSystemId || controlId == kOptionsLanguageEnglishId ||
             controlId == kOptionsLanguageGermanId) {
    ClickRadio(controlId);
  } else if (controlId == kDialogCancelId) {
    Close();   // Esc: as the close box, nothing ticked is applied
  }
}

void OptionsDialog::Close() {
  if (!Ended()) EndDialog(kOptionsEndClosed);
}

}  // namespace velunor
