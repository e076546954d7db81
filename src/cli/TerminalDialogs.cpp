#include "cli/TerminalDialogs.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/TerminalDesktop.h"
#include "core/TextCase.h"
#include "core/CaptionMnemonic.h"
#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "core/TypedText.h"

namespace velunor::cli {

namespace {

constexpr const char* kParamPrompt = "ROW=VALUE ..., info, empty line or next, cancel: ";

constexpr const char* kNoOptionChosenText = "No option is chosen on this page yet";

// "Customer:" asks for the "Customer".
std::string FieldName(const std::string& label) {
  return !label.empty() && label.back() == ':' ? label.substr(0, label.size() - 1) : label;
}

}  // namespace

void TerminalDialogs::Run(DialogModel& dialog) {
  switch (dialog.TemplateId()) {
    case kSerialDialogTemplate: RunSerial(dialog); break;
    case kConfigDialogTemplate: RunConfig(dialog); break;
    case kParamDialogTemplate: RunParam(dialog); break;
    default: break;
  }
}

void TerminalDialogs::RunConfig(DialogModel& dialog) {
  while (!dialog.Ended()) {
    bool bitSet = false;
    std::vector<std::pair<char, int>> choices;   // digit, control id
    std::string page = dialog.Text(kConfigHeaderId) + ": " + dialog.Text(kConfigPageTitleId) + "\n";
    for (std::size_t slot = 0; slot < kConfigRadioIds.size(); ++slot) {
      const ControlState& radio = dialog.Control(kConfigRadioIds[slot]);
      const ControlState& check = dialog.Control(kConfigCheckIds[slot]);
      if (radio.visible && !radio.text.empty()) {
        page += std::string("  (") + (radio.checked ? "*" : " ") + ") " + WithoutMnemonic(radio.text) + "\n";
        choices.emplace_back(ChoosingDigit(radio.text), kConfigRadioIds[slot]);
      } else if (check.visible && !check.text.empty()) {
        bitSet = true;
        page += std::string("  [") + (check.checked ? "x" : " ") + "] " + WithoutMnemonic(check.text) + "\n";
        choices.emplace_back(ChoosingDigit(check.text), kConfigCheckIds[slot]);
      }
    }
    if (!dialog.Text(kConfigDescriptionId).empty()) {
      page += "  " + dialog.Text(kConfigDescriptionId) + "\n";
    }
    const std::string how = choices.empty()          ? "empty line = Next, back, cancel: "
                            : bitSet                 ? "digits of the options or none, empty line = Next, back, cancel: "
                                                     : "digit of the option, empty line = Next, back, cancel: ";
    // --config gives the choices of the pages with options, in order; with it, a page
    // without options (the result page) is Next.
    std::optional<std::string> answer;
    bool fromCommandLine = false;
    if (answers_.configPages && choices.empty()) {
      answer = std::string();
      terminal_.Inform(page);
    } else if (answers_.configPages && configPagesTaken_ < answers_.configPages->size()) {
      answer = (*answers_.configPages)[configPagesTaken_++];
      fromCommandLine = true;
      terminal_.Inform(page);
      terminal_.ShowPreAnswer(how, *answer, "--config");
    } else {
      terminal_.Print(page);
      answer = terminal_.ReadAnswer(how);
    }
    if (!answer) {
      dialog.Command(kConfigCancelId);
      break;
    }
    // A choice of the command line that the page refuses ends the dialog: asking on would
    // take the next page's choice for this one.
    auto refuse = [&](const std::string& why) {
      terminal_.Refuse("--config " + *answer + " on the page \"" + dialog.Text(kConfigPageTitleId) + "\": " + why);
      dialog.Command(kConfigCancelId);
    };
    const std::string typed = Lower(Trim(*answer));
    if (typed == "cancel") {
      dialog.Command(kConfigCancelId);
    } else if (typed == "back") {
      dialog.Command(kConfigBackId);
    } else if (typed.empty() || typed == "next") {
      const std::string title = dialog.Text(kConfigPageTitleId);
      dialog.Command(kConfigNextId);
      // Next stays on a one-of page until one of its options is chosen.
      if (!dialog.Ended() && !bitSet && !choices.empty() && dialog.Text(kConfigPageTitleId) == title) {
        if (fromCommandLine) {
          refuse(kNoOptionChosenText);
        } else {
          terminal_.Print(std::string(kNoOptionChosenText) + ": type the digit of one option, back or cancel.");
        }
      }
    } else if (bitSet && typed == "none") {
      for (const auto& [digit, id] : choices) dialog.SetChecked(id, false);
      dialog.Command(kConfigNextId);
    } else {
      std::vector<int> chosen;
      bool valid = !typed.empty();
      for (char c : typed) {
        if (c == ' ' || c == ',') continue;
        auto found = std::find_if(choices.begin(), choices.end(),
                                  [c](const auto& choice) { return choice.first == c; });
        if (found == choices.end()) {
          valid = false;
          break;
        }
        chosen.push_back(found->second);
      }
      if (!valid || chosen.empty() || (!bitSet && chosen.size() != 1)) {
        const char* why = bitSet ? "Type the digits of the options to choose, or none."
                                 : "Type the digit of one option.";
        if (fromCommandLine) {
          refuse(why);
          break;
        }
        terminal_.Print(why);
        continue;
      }
      if (bitSet) {
        for (const auto& [digit, id] : choices) {
          dialog.SetChecked(id, std::find(chosen.begin(), chosen.end(), id) != chosen.end());
        }
      } else {
        dialog.ClickRadio(chosen.front());
      }
      dialog.Command(kConfigNextId);
    }
  }
}

void TerminalDialogs::RunSerial(DialogModel& dialog) {
  // A number of the command line is taken once; customer and comment it does not give keep
  // the box's text then, so the dialog asks nothing.
  while (!dialog.Ended()) {
    const std::string prompt = std::string(kSerialLabelText) + " ";
    std::optional<std::string> serial;
    const bool serialGiven = answers_.serial.has_value();
    if (serialGiven) {
      serial = TextFromUtf8(*std::exchange(answers_.serial, std::nullopt));
      terminal_.Inform(dialog.Text(kSerialHeadingId) + ": " + kSerialPromptText);
      terminal_.ShowPreAnswer(prompt, *serial, "--serial");
    } else {
      terminal_.Print(dialog.Text(kSerialHeadingId) + ": " + kSerialPromptText);
      serial = terminal_.ReadAnswer(prompt);
    }
    if (!serial || Lower(Trim(*serial)) == "cancel") {
      dialog.Command(kSerialCancelId);
      break;
    }
    dialog.SetText(kSerialEditId, *serial);
    if (dialog.Control(kCustomerEditId).visible && dialog.Control(kCustomerGroupId).visible) {
      struct Field {
        int id;
        int labelId;
        std::optional<std::string>& given;
        const char* option;
      };
      for (const Field& field : {Field{kCustomerEditId, kCustomerLabelId, answers_.customer, "--customer"},
                                 Field{kCommentEditId, kCommentLabelId, answers_.comment, "--comment"}}) {
        const std::string fieldPrompt =
            FieldName(dialog.Text(field.labelId)) + " [" + dialog.Text(field.id) + "]: ";
        if (field.given) {
          const std::string text = TextFromUtf8(*std::exchange(field.given, std::nullopt));
          terminal_.ShowPreAnswer(fieldPrompt, text, field.option);
          dialog.SetText(field.id, text);
          continue;
        }
        if (serialGiven) continue;
        const auto answer = terminal_.ReadAnswer(fieldPrompt);
        if (!answer) {
          dialog.Command(kSerialCancelId);
          return;
        }
        if (*answer == "-") {
          dialog.SetText(field.id, "");
        } else if (!answer->empty()) {
          dialog.SetText(field.id, *answer);
        }
      }
    }
    dialog.Command(kSerialNextId);
    if (serialGiven && !dialog.Ended()) {
      terminal_.Refuse("--serial " + *serial + ": the serial number dialog did not take it");
      dialog.Command(kSerialCancelId);
    }
  }
}

void TerminalDialogs::RunParam(DialogModel& dialog) {
  // Row r is the edit kParamEditIdBase + r with its label kParamLabelIdBase + r.
  std::size_t rows = 0;
  while (dialog.controls.count(kParamEditIdBase + static_cast<int>(rows)) != 0) ++rows;
  auto editId = [](std::size_t r) { return kParamEditIdBase + static_cast<int>(r); };
  auto labelId = [](std::size_t r) { return kParamLabelIdBase + static_cast<int>(r); };
  auto table = [&] {
    std::string text = dialog.caption + ": " + dialog.Text(kParamHeadingId) + "\n";
    for (std::size_t r = 0; r < rows; ++r) {
      const ControlState& edit = dialog.Control(editId(r));
      text += "  " + std::to_string(r + 1) + ". " + dialog.Text(labelId(r)) + " = " +
              edit.text + (edit.enabled ? "" : "  (not found, cannot be changed)") + "\n";
    }
    return text;
  };

  // --param: each assignment to its row (by number or by the name before the label's
  // colon), then Next; a row that is not there or cannot be changed, or a value the editor
  // refuses, ends the dialog. --yes or --transfer without one takes the file's values as they
  // stand.
  if (!answers_.params.empty() || answers_.yes || answers_.transfer) {
    const char* option = !answers_.params.empty() ? "--param" : answers_.yes ? "--yes" : "--transfer";
    const std::vector<ParamAnswer> params = std::exchange(answers_.params, {});
    for (const ParamAnswer& param : params) {
      const std::string shown = "--param " + param.row + "=" + param.value;
      std::size_t row = rows;
      for (std::size_t r = 0; r < rows; ++r) {
        const std::string label = dialog.Text(labelId(r));
        if (param.row == std::to_string(r + 1) ||
            Lower(param.row) == Lower(Trim(label.substr(0, label.find(':'))))) {
          row = r;
        }
      }
      if (row == rows || !dialog.Control(editId(row)).enabled) {
        terminal_.Refuse(shown + ": no row of that number or name can be changed in this file");
        dialog.Command(kParamCancelId);
        return;
      }
      dialog.SetText(editId(row), TextFromUtf8(param.value));
    }
    terminal_.Inform(table());
    terminal_.ShowPreAnswer(kParamPrompt, "next", option);
    dialog.Command(kParamNextId);
    if (!dialog.Ended()) {
      terminal_.Refuse(std::string(option) + ", row " + std::to_string(dialog.focusControl - kParamEditIdBase + 1) + ": " +
             dialog.Text(kParamHintId));
      dialog.Command(kParamCancelId);
    }
    return;
  }

  while (!dialog.Ended()) {
    terminal_.Print(table());
    const auto answer = terminal_.ReadAnswer(kParamPrompt);
    if (!answer) {
      dialog.Command(kParamCancelId);
      break;
    }
    const std::string typed = Trim(*answer);
    const std::string lowered = Lower(typed);
    if (lowered == "cancel") {
      dialog.Command(kParamCancelId);
      continue;
    }
    if (lowered.empty() || lowered == "next") {
      dialog.Command(kParamNextId);
      // A refused entry: say which row, then ask again.
      if (!dialog.Ended() && dialog.focusControl != kNoId) {
        terminal_.Print("Row " + std::to_string(dialog.focusControl - kParamEditIdBase + 1) + ": " +
              dialog.Text(kParamHintId));
        dialog.focusControl = kNoId;
      }
      continue;
    }
    if (lowered == "info") {
      dialog.Command(kParamMoreInfoId);
      continue;
    }
    std::istringstream words(typed);
    std::vector<std::pair<int, std::string>> assignments;
    bool valid = true;
    for (std::string word; words >> word;) {
      const auto equals = word.find('=');
      std::size_t row = 0;
      if (equals == std::string::npos || equals == 0 ||
          word.find_first_not_of("0123456789") != equals ||
          (row = std::stoul(word.substr(0, equals))) < 1 || row > rows ||
          !dialog.Control(editId(row - 1)).enabled) {
        valid = false;
        break;
      }
      assignments.emplace_back(editId(row - 1), word.substr(equals + 1));
    }
    if (!valid) {
      terminal_.Print("Type ROW=VALUE with the number of a row that can be changed, info, next or cancel.");
      continue;
    }
    for (const auto& [id, text] : assignments) dialog.SetText(id, text);
  }
}

}  // namespace velunor::cli
