#include "cli/TerminalDesktop.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>
#include <sstream>

#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "core/Latin1.h"
#include "core/MessageBoxAnswers.h"

namespace velunor::cli {

namespace {

const char* IconMark(MbIcon icon) {
  switch (icon) {
    case MbIcon::Information: return "[i] ";
    case MbIcon::Warning: return "[!] ";
    case MbIcon::Error: return "[x] ";
    case MbIcon::Question: return "[?] ";
    case MbIcon::None: break;
  }
  return "";
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// "&1. Kivora 40" shows as "1. Kivora 40"; its choosing digit is '1'.
std::string WithoutMnemonic(const std::string& caption) {
  std::string out;
  for (std::size_t k = 0; k < caption.size(); ++k) {
    if (caption[k] == '&' && k + 1 < caption.size() && caption[k + 1] != '&') continue;
    out += caption[k];
  }
  return out;
}

char ChoosingDigit(const std::string& caption) {
  const auto amp = caption.find('&');
  if (amp != std::string::npos && amp + 1 < caption.size() &&
      std::isdigit(static_cast<unsigned char>(caption[amp + 1]))) {
    return caption[amp + 1];
  }
  return 0;
}

// "Customer:" asks for the "Customer".
std::string FieldName(const std::string& label) {
  return !label.empty() && label.back() == ':' ? label.substr(0, label.size() - 1) : label;
}

}  // namespace

std::string TerminalText(const std::string& text) {
  std::string lines;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\r') {
      lines += '\n';
      if (k + 1 < text.size() && text[k + 1] == '\n') ++k;
    } else {
      lines += text[k];
    }
  }
  return Latin1ToUtf8(lines);
}

TerminalDesktop::TerminalDesktop(std::istream& in, std::ostream& out, bool drawProgressBar)
    : in_(in), out_(out), drawProgressBar_(drawProgressBar) {}

void TerminalDesktop::Print(const std::string& text) {
  if (muted_ || stop_->Signal() != 0) return;
  PrintLast(text);
}

void TerminalDesktop::PrintLast(const std::string& text) {
  ClearProgressBar();
  std::string shown = TerminalText(text);
  out_ << shown;
  if (shown.empty() || shown.back() != '\n') out_ << '\n';
  out_.flush();
  DrawProgressBar();
}

std::optional<std::string> TerminalDesktop::ReadAnswer(const std::string& prompt) {
  if (stop_->Signal() != 0) return std::nullopt;
  ClearProgressBar();
  out_ << TerminalText(prompt) << std::flush;
  std::string line;
  if (inputEnded_ || !std::getline(in_, line)) {
    inputEnded_ = true;
    if (stop_->Signal() != 0) {   // the read was ended by the signal
      out_ << "\n" << std::flush;
      return std::nullopt;
    }
    out_ << "(end of input)\n" << std::flush;
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (echoAnswers_) out_ << line << "\n" << std::flush;
  return Utf8ToLatin1(line);
}

int TerminalDesktop::MessageBox(const MessageBoxRequest& request) {
  const auto buttons = ButtonsOf(request.buttons);
  if (request.icon == MbIcon::Error || request.icon == MbIcon::Warning) {
    const std::string text = TerminalText(request.text);
    lastErrorBox_ = Trim(text.substr(0, text.find('\n')));
  }
  Print(std::string(IconMark(request.icon)) + request.caption + ":");
  Print(request.text);
  if (buttons.size() == 1) return buttons.front().result;

  std::string prompt = "Answer";
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    prompt += k == 0 ? " (" : ", ";
    prompt += buttons[k].word;
  }
  prompt += "): ";
  for (;;) {
    const auto answer = ReadAnswer(prompt);
    if (!answer) return SafeAnswer(request);
    const std::string typed = Lower(Trim(*answer));
    for (const BoxButton& button : buttons) {
      if (!typed.empty() && (typed == button.word || (typed.size() == 1 && typed[0] == button.word[0]))) {
        return button.result;
      }
    }
    Print("Please answer with one of the buttons.");
  }
}

int TerminalDesktop::RunModalDialog(DialogModel& dialog) {
  dialog.Init();
  dialog.Activate();
  switch (dialog.TemplateId()) {
    case kSerialDialogTemplate: RunSerialDialog(dialog); break;
    case kConfigDialogTemplate: RunConfigDialog(dialog); break;
    case kParamDialogTemplate: RunParamDialog(dialog); break;
    default: break;
  }
  if (!dialog.Ended()) dialog.Close();
  return dialog.Result();
}

void TerminalDesktop::RunConfigDialog(DialogModel& dialog) {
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
    Print(page);
    const std::string how = choices.empty()          ? "empty line = Next, back, cancel: "
                            : bitSet                 ? "digits of the options or none, empty line = Next, back, cancel: "
                                                     : "digit of the option, empty line = Next, back, cancel: ";
    const auto answer = ReadAnswer(how);
    if (!answer) {
      dialog.Command(kConfigCancelId);
      break;
    }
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
        Print("No option is chosen on this page yet: type the digit of one option, back or cancel.");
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
        Print(bitSet ? "Type the digits of the options to choose, or none."
                     : "Type the digit of one option.");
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

void TerminalDesktop::RunSerialDialog(DialogModel& dialog) {
  while (!dialog.Ended()) {
    Print(dialog.Text(kSerialHeadingId) + ": " + kSerialPromptText);
    const auto serial = ReadAnswer(std::string(kSerialLabelText) + " ");
    if (!serial || Lower(Trim(*serial)) == "cancel") {
      dialog.Command(kSerialCancelId);
      break;
    }
    dialog.SetText(kSerialEditId, *serial);
    if (dialog.Control(kCustomerEditId).visible && dialog.Control(kCustomerGroupId).visible) {
      for (const auto& [id, labelId] : {std::pair{kCustomerEditId, kCustomerLabelId},
                                        std::pair{kCommentEditId, kCommentLabelId}}) {
        const auto answer =
            ReadAnswer(FieldName(dialog.Text(labelId)) + " [" + dialog.Text(id) + "]: ");
        if (!answer) {
          dialog.Command(kSerialCancelId);
          return;
        }
        if (*answer == "-") {
          dialog.SetText(id, "");
        } else if (!answer->empty()) {
          dialog.SetText(id, *answer);
        }
      }
    }
    dialog.Command(kSerialNextId);
  }
}

void TerminalDesktop::RunParamDialog(DialogModel& dialog) {
  // Row r is the edit kParamEditIdBase + r with its label kParamLabelIdBase + r.
  std::size_t rows = 0;
  while (dialog.controls.count(kParamEditIdBase + static_cast<int>(rows)) != 0) ++rows;
  auto editId = [](std::size_t r) { return kParamEditIdBase + static_cast<int>(r); };
  auto labelId = [](std::size_t r) { return kParamLabelIdBase + static_cast<int>(r); };

  while (!dialog.Ended()) {
    std::string table = dialog.caption + ": " + dialog.Text(kParamHeadingId) + "\n";
    for (std::size_t r = 0; r < rows; ++r) {
      const ControlState& edit = dialog.Control(editId(r));
      table += "  " + std::to_string(r + 1) + ". " + dialog.Text(labelId(r)) + " = " +
               edit.text + (edit.enabled ? "" : "  (not found, cannot be changed)") + "\n";
    }
    Print(table);
    const auto answer = ReadAnswer("ROW=VALUE ..., info, empty line or next, cancel: ");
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
        Print("Row " + std::to_string(dialog.focusControl - kParamEditIdBase + 1) + ": " +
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
      Print("Type ROW=VALUE with the number of a row that can be changed, info, next or cancel.");
      continue;
    }
    for (const auto& [id, text] : assignments) dialog.SetText(id, text);
  }
}

OpenFileResult TerminalDesktop::OpenFile(const OpenFileRequest& request) {
  std::string filters;
  for (const auto& filter : request.filters) filters += (filters.empty() ? "" : ", ") + filter.name;
  Print(request.title + (filters.empty() ? "" : " (" + filters + ")"));
  if (!request.initialPath.empty()) Print("Last chosen: " + request.initialPath);
  const auto answer = ReadAnswer("Path of the file (empty line cancels): ");
  OpenFileResult result;
  if (!answer || Trim(*answer).empty()) return result;
  result.chosen = true;
  result.path = WithDefaultExtension(Trim(*answer), request.defaultExtension);
  return result;
}

void TerminalDesktop::SetElementText(int controlId, std::string_view text) {
  const std::string value(text);
  const bool changed = texts_[controlId] != value;
  texts_[controlId] = value;
  if (!changed || value.empty()) return;
  if (controlId == ctl::kHeading) {
    Print("== " + value + " ==");
  } else if (controlId == ctl::kStatusLine) {
    Print(value);
  } else if (controlId == ctl::kChangeListBox && ElementShown(controlId)) {
    Print(value);
  }
}

void TerminalDesktop::ShowElement(int controlId, bool shown) {
  const bool wasShown = ElementShown(controlId);
  shown_[controlId] = shown;
  if (controlId == ctl::kChangeListBox && shown && !wasShown && !ElementText(controlId).empty()) {
    Print("Changes:\n" + ElementText(controlId));
  }
  if (controlId == ctl::kProgressBar) {
    if (shown) {
      DrawProgressBar();
    } else {
      ClearProgressBar();
    }
  }
}

void TerminalDesktop::EnableElement(int, bool) {}

void TerminalDesktop::SetProgressRange(int low, int high) {
  progressLow_ = low;
  progressHigh_ = high > low ? high : low + 1;
  DrawProgressBar();
}

void TerminalDesktop::SetProgressPosition(int position) {
  progress_ = position;
  DrawProgressBar();
}

void TerminalDesktop::ClearProgressBar() {
  if (!barShown_) return;
  out_ << "\r\033[K" << std::flush;
  barShown_ = false;
}

void TerminalDesktop::DrawProgressBar() {
  if (muted_ || stop_->Signal() != 0 || !drawProgressBar_ || !ElementShown(ctl::kProgressBar)) return;
  constexpr int kWidth = 40;
  const int clamped = std::clamp(progress_, progressLow_, progressHigh_);
  const int filled = (clamped - progressLow_) * kWidth / (progressHigh_ - progressLow_);
  out_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
       << (clamped - progressLow_) * 100 / (progressHigh_ - progressLow_) << "%\033[K" << std::flush;
  barShown_ = true;
}

void TerminalDesktop::ClearPortList() { portBox_.Clear(); }
int TerminalDesktop::AddPortListItem(std::string_view item) { return portBox_.Add(item); }
void TerminalDesktop::SelectPortListItem(int index) { portBox_.Select(index); }
void TerminalDesktop::SetPortBoxText(std::string_view text) { portBox_.text = std::string(text); }
std::string TerminalDesktop::PortBoxText() { return portBox_.text; }
std::vector<std::string> TerminalDesktop::PortListItems() { return portBox_.items; }
void TerminalDesktop::SetWindowTitle(std::string_view) {}
void TerminalDesktop::ShowMainWindow(bool) {}
void TerminalDesktop::RepaintMainWindow() {}

CursorKind TerminalDesktop::SetCursor(CursorKind cursor) {
  const CursorKind previous = cursor_;
  cursor_ = cursor;
  return previous;
}

void TerminalDesktop::OpenDocument(const std::string& path) { Print("Report: " + path); }

std::string TerminalDesktop::ElementText(int controlId) const {
  auto found = texts_.find(controlId);
  return found == texts_.end() ? std::string() : found->second;
}

bool TerminalDesktop::ElementShown(int controlId) const {
  auto found = shown_.find(controlId);
  if (found != shown_.end()) return found->second;
  // As the main window's template has it at creation.
  const TemplateControl* control =
      FindTemplateControl(*FindDialogTemplate(ctl::kMainWindowTemplate), controlId);
  return control == nullptr || !control->hidden;
}

}  // namespace velunor::cli
