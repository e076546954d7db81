/*
 * Takes the operator's serial number, customer and comment into the session's wizard state and
 * writes them to the report. Init fills the dialog and calls Activate, which shows or hides the
 * customer fields; Command and Close turn clicks into Next or a cancel. Next checks the number
 * before it logs or stores anything, so a refused text leaves no trace in the report.
 */
#include "app/SerialDialog.h"

#include <string>
#include <string_view>

#include "core/Session.h"
#include "core/SettingNames.h"
#include "image/ParamEditor.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"
#include "log/Settings.h"

namespace velunor {

namespace {

constexpr std::size_t kSerialTextCapacity = 79;
constexpr std::size_t kCustomerReadCapacity = 254;   // with its terminator

constexpr int kCustomerElements[] = {kCustomerLabelId, kCustomerEditId, kCommentLabelId,
                                     kCommentEditId, kCustomerGroupId};

// One report row of two cells.
void LogRow(Session& session, const char* label, const std::string& text) {
  LogEvent(session, EV_INFO, key::kReportRow, "");
  LogEvent(session, EV_INFO, key::kReportCell, label);
  LogEvent(session, EV_INFO, key::kReportCell, text);
  LogEvent(session, EV_INFO, key::kReportEndRow, "");
}

}  // namespace

void SerialDialog::Init() {
  LoadTemplate();
  // A stored customer of 254 characters or more comes back empty, because the capacity counts the
  // terminator.
  SetText(kCustomerEditId, ReadSetting(session_, setting::kLastCustomer, kCustomerReadCapacity));
  session_.desktop().SetWindowTitle(kAppTitle);
  Control(kSerialHeadingId).stepHeadingFont = true;
  Activate();
}

// Follows productionMode at each call, so a changed option shows on the next activation.
void SerialDialog::Activate() {
  for (int id : kCustomerElements) Control(id).visible = session_.state.options.productionMode;
}

void SerialDialog::Next() {
  SessionState& state = session_.state;
  // Cut before parsing, so the number checked and the text logged below come from the same
  // characters.
  const std::string typed = Text(kSerialEditId).substr(0, kSerialTextCapacity);
  if (typed.empty()) {
    // Zero stands for no number, since the lowest accepted serial is 1.
    state.wizard.enteredSerial = 0;
    return;
  }
  int serial = 0;
  if (ReadTypedWord(typed, kLowestTypedSerial, kHighestTypedSerial, serial) != TypedWord::Number) {
    // Refused before anything is recorded; the dialog stays for another try.
    state.wizard.enteredSerial = 0;
    session_.desktop().MessageBox(
        {kSerialRangeText, kAppTitle, MbButtons::Ok, MbIcon::Warning, MbOwner::Dialog});
    focusControl = kSerialEditId;
    return;
  }
  state.wizard.enteredSerial = serial;
  const bool close = true;

  LogEvent(session_, EV_INFO, key::kReportComment, "Kivora Identification");
  LogEvent(session_, EV_INFO, key::kReportComment, typed);
  state.wizard.customerText = Text(kCustomerEditId).substr(0, kCustomerTextCapacity);
  state.wizard.commentText = Text(kCommentEditId).substr(0, kCustomerTextCapacity);
  // An empty customer writes neither a row nor the setting, so the name stored earlier stays for
  // the next Init.
  if (!state.wizard.customerText.empty()) {
    LogRow(session_, "Customer", state.wizard.customerText);
    WriteSetting(session_, setting::kLastCustomer, state.wizard.customerText);
  }
  if (!state.wizard.commentText.empty()) {
    LogRow(session_, "Comment", state.wizard.commentText);
    WriteSetting(session_, setting::kLastComment, state.wizard.commentText);
  }
  LogEvent(session_, EV_INFO, key::kReportEndTable, "");

  if (close) EndDialog(kSerialNextId);
}

void SerialDialog::Command(int controlId) {
  // A command arriving after the end is dropped; a second Next would otherwise append the
  // identification block twice.
  if (Ended()) return;
  if (controlId == kSerialNextId) {
    Next();
  } else if (controlId == kSerialCancelId) {
    EndDialog(kSerialCancelId);
  }
}

void SerialDialog::Close() {
  if (!Ended()) EndDialog(kSerialCancelId);
}

}  // namespace velunor
