#include "app/SerialDialog.h"

#include <string>
#include <string_view>

#include "core/Session.h"
#include "core/SettingNames.h"
#include "log/Settings.h"
#include "image/ParamEditor.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"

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
  caption = kSerialDialogCaption;
  auto control = [this](int id, ControlKind kind, const char* text) -> ControlState& {
    ControlState& c = Control(id);
    c.kind = kind;
    c.text = text;
    return c;
  };
  control(kSerialHeadingId, ControlKind::Static, kSerialHeadingText).stepHeadingFont = true;
  control(kSerialEditId, ControlKind::Edit, "");
  control(kCustomerGroupId, ControlKind::GroupBox, "Customer information");
  control(kCustomerLabelId, ControlKind::Static, "Customer:");
  control(kCustomerEditId, ControlKind::Edit, "");
  control(kCommentLabelId, ControlKind::Static, "Comments:");
  control(kCommentEditId, ControlKind::Edit, "");
  control(kSerialBackId, ControlKind::Button, "< Back").enabled = false;
  control(kSerialNextId, ControlKind::DefaultButton, "Next >");
  control(kSerialCancelId, ControlKind::Button, "Cancel");

  SetText(kCustomerEditId, ReadSetting(session_, setting::kLastCustomer, kCustomerReadCapacity));
  session_.desktop().SetWindowTitle(kAppTitle);
  Activate();
}

void SerialDialog::Activate() {
  for (int id : kCustomerElements) Control(id).visible = session_.state.productionMode;
}

void SerialDialog::Next() {
  SessionState& state = session_.state;
  const std::string typed = Text(kSerialEditId).substr(0, kSerialTextCapacity);
  if (typed.empty()) {
    state.enteredSerial = 0;
    return;
  }
  state.enteredSerial = ParseTypedInteger(typed);
  const bool close = state.enteredSerial != 0;

  LogEvent(session_, EV_INFO, key::kReportComment, "Kivora Identification");
  LogEvent(session_, EV_INFO, key::kReportComment, typed);
  state.customerText = Text(kCustomerEditId).substr(0, kCustomerTextCapacity);
  state.commentText = Text(kCommentEditId).substr(0, kCustomerTextCapacity);
  if (!state.customerText.empty()) {
    LogRow(session_, "Customer", state.customerText);
    WriteSetting(session_, setting::kLastCustomer, state.customerText);
  }
  if (!state.commentText.empty()) {
    LogRow(session_, "Comment", state.commentText);
    WriteSetting(session_, setting::kLastComment, state.commentText);
  }
  LogEvent(session_, EV_INFO, key::kReportEndTable, "");

  if (close) EndDialog(kSerialNextId);
}

void SerialDialog::Command(int controlId) {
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
