#include "launch/StationDesktop.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/CaptionMnemonic.h"
#include "core/ControlIds.h"
#include "core/MessageBoxAnswers.h"
#include "core/TextCase.h"

namespace velunor {

namespace {

// A box's first line, as the unit's state shows it.
std::string FirstLine(const std::string& text) {
  const auto end = text.find_first_of("\r\n");
  return Trim(text.substr(0, end));
}

}  // namespace

StationDesktop::StationDesktop(const StationAnswers& answers, StationDesktopHooks hooks)
    : answers_(answers), hooks_(std::move(hooks)) {}

void StationDesktop::Refuse(const std::string& why) {
  if (problem_.empty()) problem_ = why;
  if (hooks_.stateChanged) hooks_.stateChanged(why);
}

int StationDesktop::MessageBox(const MessageBoxRequest& request) {
  const auto buttons = ButtonsOf(request.buttons);
  if (buttons.size() == 1) {
    if (hooks_.stateChanged) hooks_.stateChanged(FirstLine(request.text));
    return buttons.front().result;
  }
  if (answers_.yes) return GoOnAnswer(request);
  return hooks_.ask ? hooks_.ask(request) : SafeAnswer(request);
}

int StationDesktop::RunModalDialog(DialogModel& dialog) {
  dialog.Init();
  dialog.Activate();
  switch (dialog.TemplateId()) {
    case kSerialDialogTemplate: AnswerSerial(dialog); break;
    case kConfigDialogTemplate: AnswerConfig(dialog); break;
    case kParamDialogTemplate: AnswerParams(dialog); break;
    default: break;
  }
  if (!dialog.Ended()) dialog.Close();
  return dialog.Result();
}

// The pages with options take the batch's choices in order; a page without options, and
// every page once the choices are used up, is Next as it is. A page that Next cannot leave
// (a one-of page with no option chosen) or a choice it does not offer cancels.
void StationDesktop::AnswerConfig(DialogModel& dialog) {
  std::size_t taken = 0;
  for (int guard = 0; !dialog.Ended() && guard < 64; ++guard) {
    bool bitSet = false;
    std::vector<std::pair<char, int>> choices;   // digit, control id
    for (std::size_t slot = 0; slot < kConfigRadioIds.size(); ++slot) {
      const ControlState& radio = dialog.Control(kConfigRadioIds[slot]);
      const ControlState& check = dialog.Control(kConfigCheckIds[slot]);
      if (radio.visible && !radio.text.empty()) {
        choices.emplace_back(ChoosingDigit(radio.text), kConfigRadioIds[slot]);
      } else if (check.visible && !check.text.empty()) {
        bitSet = true;
        choices.emplace_back(ChoosingDigit(check.text), kConfigCheckIds[slot]);
      }
    }
    const std::string title = dialog.Text(kConfigPageTitleId);
    std::string answer;
    if (!choices.empty() && answers_.configPages && taken < answers_.configPages->size()) {
      answer = Lower(Trim((*answers_.configPages)[taken++]));
    }
    auto refuse = [&](const std::string& why) {
      Refuse("configuration \"" + answer + "\" on the page \"" + title + "\": " + why);
      dialog.Command(kConfigCancelId);
    };
    if (bitSet && answer == "none") {
      for (const auto& [digit, id] : choices) dialog.SetChecked(id, false);
    } else if (!answer.empty()) {
      std::vector<int> chosen;
      for (char c : answer) {
        if (c == ' ' || c == ',') continue;
        const auto found = std::find_if(choices.begin(), choices.end(),
                                        [c](const auto& choice) { return choice.first == c; });
        if (found == choices.end()) {
          refuse("the page has no option of that digit");
          return;
        }
        chosen.push_back(found->second);
      }
      if (chosen.empty() || (!bitSet && chosen.size() != 1)) {
        refuse(bitSet ? "give the digits of the options, or none" : "give the digit of one option");
        return;
      }
      if (bitSet) {
        for (const auto& [digit, id] : choices) {
          dialog.SetChecked(id, std::find(chosen.begin(), chosen.end(), id) != chosen.end());
        }
      } else {
        dialog.ClickRadio(chosen.front());
      }
    }
    dialog.Command(kConfigNextId);
    if (!dialog.Ended() && !bitSet && !choices.empty() && dialog.Text(kConfigPageTitleId) == title) {
      refuse("no option is chosen on this page (give it in the batch's configuration)");
      return;
    }
  }
}

// The dialog opens again only when the number it took was not confirmed ("S/N contradicts
// PLC" answered No): the batch has no other number for this unit, so it cancels.
void StationDesktop::AnswerSerial(DialogModel& dialog) {
  if (++serialDialogs_ > 1) {
    // The dialog opens again with its edit reset: the number is the one this unit gave.
    Refuse("the serial number " + serialGiven_ + " was not confirmed for this instrument");
    dialog.Command(kSerialCancelId);
    return;
  }
  if (hooks_.allotSerial) {
    std::string why;
    const auto serial = hooks_.allotSerial(why);
    if (!serial) {
      Refuse(why);
      dialog.Command(kSerialCancelId);
      return;
    }
    if (!serial->empty()) dialog.SetText(kSerialEditId, *serial);
  }
  if (dialog.Control(kCustomerEditId).visible && dialog.Control(kCustomerGroupId).visible) {
    if (answers_.customer) dialog.SetText(kCustomerEditId, *answers_.customer);
    if (answers_.comment) dialog.SetText(kCommentEditId, *answers_.comment);
  }
  const std::string serial = dialog.Text(kSerialEditId);
  serialGiven_ = serial;
  dialog.Command(kSerialNextId);
  if (!dialog.Ended()) {
    Refuse("the serial number dialog did not take \"" + serial + "\"");
    dialog.Command(kSerialCancelId);
  }
}

// Each batch assignment to its row (by number or by the name before the label's colon),
// then Next; a row that is not there or cannot be changed, or a value refused, cancels.
void StationDesktop::AnswerParams(DialogModel& dialog) {
  std::size_t rows = 0;
  while (dialog.controls.count(kParamEditIdBase + static_cast<int>(rows)) != 0) ++rows;
  for (const auto& [rowName, value] : answers_.params) {
    std::size_t row = rows;
    for (std::size_t r = 0; r < rows; ++r) {
      const std::string label = dialog.Text(kParamLabelIdBase + static_cast<int>(r));
      if (rowName == std::to_string(r + 1) ||
          Lower(rowName) == Lower(Trim(label.substr(0, label.find(':'))))) {
        row = r;
      }
    }
    const int editId = kParamEditIdBase + static_cast<int>(row);
    if (row == rows || !dialog.Control(editId).enabled) {
      Refuse("parameter " + rowName + "=" + value + ": no row of that number or name can be changed in this file");
      dialog.Command(kParamCancelId);
      return;
    }
    dialog.SetText(editId, value);
  }
  dialog.Command(kParamNextId);
  if (!dialog.Ended()) {
    Refuse("parameter row " + std::to_string(dialog.focusControl - kParamEditIdBase + 1) + ": " +
           dialog.Text(kParamHintId));
    dialog.Command(kParamCancelId);
  }
}

// No file is chosen at a station: its program file is the batch's (--cod) or the wizard's own.
OpenFileResult StationDesktop::OpenFile(const OpenFileRequest&) {
  Refuse("no program file (give one for the whole batch)");
  return {};
}

void StationDesktop::SetElementText(int controlId, std::string_view text) {
  texts_[controlId] = std::string(text);
  if (controlId == ctl::kStatusLine && hooks_.stateChanged && !text.empty()) {
    hooks_.stateChanged(FirstLine(std::string(text)));
  }
}

void StationDesktop::SetProgressRange(int low, int high) {
  progressLow_ = low;
  progressHigh_ = high;
  if (hooks_.progressChanged) hooks_.progressChanged(progress_, progressLow_, progressHigh_);
}

void StationDesktop::SetProgressPosition(int position) {
  if (position == progress_) return;
  progress_ = position;
  if (hooks_.progressChanged) hooks_.progressChanged(progress_, progressLow_, progressHigh_);
}

CursorKind StationDesktop::SetCursor(CursorKind cursor) { return std::exchange(cursor_, cursor); }

std::string StationDesktop::ElementText(int controlId) const {
  const auto found = texts_.find(controlId);
  return found == texts_.end() ? std::string() : found->second;
}

}  // namespace velunor
