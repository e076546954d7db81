#include "cli/TerminalDesktop.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>
#include <sstream>
#include <utility>

#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "core/Latin1.h"
#include "core/MessageBoxAnswers.h"
#include "core/TextCase.h"
#ifdef _WIN32
#include "platform/win32/WindowsPaths.h"
#endif

namespace velunor::cli {

namespace {

constexpr const char* kNoOptionChosenText = "No option is chosen on this page yet";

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
#ifdef _WIN32
  // Paths as Windows users read them ("C:\\Tools\\KVR_2345.htm").
  return WithBackslashPaths(Latin1ToUtf8(lines));
#else
  return Latin1ToUtf8(lines);
#endif
}

TerminalDesktop::TerminalDesktop(std::istream& in, std::ostream& out, bool drawProgressBar)
    : in_(in),
      out_(out),
      progressOut_(&out),
      progressStyle_(drawProgressBar ? ProgressStyle::Bar : ProgressStyle::None) {}

void TerminalDesktop::SetProgressOutput(std::ostream& stream, ProgressStyle style) {
  ClearProgressBar();
  progressOut_ = &stream;
  progressStyle_ = style;
}

void TerminalDesktop::Inform(const std::string& text) {
  if (!quiet_) Print(text);
}

void TerminalDesktop::ShowLogLine(const std::string& line) {
  if (muted_) return;
  ClearProgressBar();
  *progressOut_ << Latin1ToUtf8(line) << '\n' << std::flush;
  DrawProgressBar();
}

void TerminalDesktop::ShowPreAnswer(const std::string& prompt, const std::string& answer,
                                    const char* option) {
  if (quiet_ || muted_) return;
  ClearProgressBar();
  out_ << TerminalText(prompt) << TerminalText(answer) << "  (" << option << ")\n" << std::flush;
  DrawProgressBar();
}

void TerminalDesktop::Refuse(const std::string& why) {
  if (refusedAnswer_.empty()) refusedAnswer_ = why;
  Print(why);
}

bool TerminalDesktop::AskToTransfer() {
  const std::string prompt = "Transfer the program to the PLC? (t = transfer, c = cancel): ";
  if (answers_.transfer) {
    answers_.transfer = false;
    ShowPreAnswer(prompt, "t", "--transfer");
    return true;
  }
  for (;;) {
    const auto answer = ReadAnswer(prompt);
    if (!answer || *answer == "c" || *answer == "cancel") return false;
    if (*answer == "t" || *answer == "transfer") return true;
    Print("Please answer t or c.");
  }
}

void TerminalDesktop::Print(const std::string& text) {
  if (muted_ || stop_->Signal() != 0) return;
  lastPrinted_ = text;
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
  const bool problem = request.icon == MbIcon::Error || request.icon == MbIcon::Warning;
  const bool asked = buttons.size() > 1 && !answers_.yes;
  if (problem || asked || !quiet_) {
    Print(std::string(IconMark(request.icon)) + request.caption + ":");
    Print(request.text);
  }
  if (buttons.size() == 1) return buttons.front().result;
  if (answers_.yes) {
    const int goOn = GoOnAnswer(request);
    for (const BoxButton& button : buttons) {
      if (button.result == goOn) {
        ShowPreAnswer("Answer: ", button.word, request.operatorOnly ? "--yes does not answer this question" : "--yes");
      }
    }
    return goOn;
  }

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
    const std::string how = choices.empty()          ? "empty line = Next, back, cancel: "
                            : bitSet                 ? "digits of the options or none, empty line = Next, back, cancel: "
                                                     : "digit of the option, empty line = Next, back, cancel: ";
    // --config gives the choices of the pages with options, in order; with it, a page
    // without options (the result page) is Next.
    std::optional<std::string> answer;
    bool fromCommandLine = false;
    if (answers_.configPages && choices.empty()) {
      answer = std::string();
      Inform(page);
    } else if (answers_.configPages && configPagesTaken_ < answers_.configPages->size()) {
      answer = (*answers_.configPages)[configPagesTaken_++];
      fromCommandLine = true;
      Inform(page);
      ShowPreAnswer(how, *answer, "--config");
    } else {
      Print(page);
      answer = ReadAnswer(how);
    }
    if (!answer) {
      dialog.Command(kConfigCancelId);
      break;
    }
    // A choice of the command line that the page refuses ends the dialog: asking on would
    // take the next page's choice for this one.
    auto refuse = [&](const std::string& why) {
      Refuse("--config " + *answer + " on the page \"" + dialog.Text(kConfigPageTitleId) + "\": " + why);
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
          Print(std::string(kNoOptionChosenText) + ": type the digit of one option, back or cancel.");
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
        Print(why);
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
  // A number of the command line is taken once; customer and comment it does not give keep
  // the box's text then, so the dialog asks nothing.
  while (!dialog.Ended()) {
    const std::string prompt = std::string(kSerialLabelText) + " ";
    std::optional<std::string> serial;
    const bool serialGiven = answers_.serial.has_value();
    if (serialGiven) {
      serial = Utf8ToLatin1(*std::exchange(answers_.serial, std::nullopt));
      Inform(dialog.Text(kSerialHeadingId) + ": " + kSerialPromptText);
      ShowPreAnswer(prompt, *serial, "--serial");
    } else {
      Print(dialog.Text(kSerialHeadingId) + ": " + kSerialPromptText);
      serial = ReadAnswer(prompt);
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
          const std::string text = Utf8ToLatin1(*std::exchange(field.given, std::nullopt));
          ShowPreAnswer(fieldPrompt, text, field.option);
          dialog.SetText(field.id, text);
          continue;
        }
        if (serialGiven) continue;
        const auto answer = ReadAnswer(fieldPrompt);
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
      Refuse("--serial " + *serial + ": the serial number dialog did not take it");
      dialog.Command(kSerialCancelId);
    }
  }
}

void TerminalDesktop::RunParamDialog(DialogModel& dialog) {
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
  // refuses, ends the dialog.
  if (!answers_.params.empty()) {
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
        Refuse(shown + ": no row of that number or name can be changed in this file");
        dialog.Command(kParamCancelId);
        return;
      }
      dialog.SetText(editId(row), Utf8ToLatin1(param.value));
    }
    Inform(table());
    ShowPreAnswer("ROW=VALUE ..., info, empty line or next, cancel: ", "next", "--param");
    dialog.Command(kParamNextId);
    if (!dialog.Ended()) {
      Refuse("--param, row " + std::to_string(dialog.focusControl - kParamEditIdBase + 1) + ": " +
             dialog.Text(kParamHintId));
      dialog.Command(kParamCancelId);
    }
    return;
  }

  while (!dialog.Ended()) {
    Print(table());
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
    Inform("== " + value + " ==");
  } else if (controlId == ctl::kStatusLine) {
    // A status text that repeats what the box just printed said ("Error during writing
    // program to PLC!") is said once.
    if (lastPrinted_.find(value) == std::string::npos) Inform(value);
  } else if (controlId == ctl::kChangeListBox && ElementShown(controlId)) {
    Inform(value);
  }
}

void TerminalDesktop::ShowElement(int controlId, bool shown) {
  const bool wasShown = ElementShown(controlId);
  shown_[controlId] = shown;
  if (controlId == ctl::kChangeListBox && shown && !wasShown && !ElementText(controlId).empty()) {
    Inform("Changes:\n" + ElementText(controlId));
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
  lastTenth_ = 0;   // a new range is a new step
  DrawProgressBar();
}

void TerminalDesktop::SetProgressPosition(int position) {
  progress_ = position;
  DrawProgressBar();
}

void TerminalDesktop::ClearProgressBar() {
  if (!barShown_) return;
  *progressOut_ << "\r\033[K" << std::flush;
  barShown_ = false;
}

void TerminalDesktop::DrawProgressBar() {
  if (muted_ || stop_->Signal() != 0 || progressStyle_ == ProgressStyle::None || !ElementShown(ctl::kProgressBar)) return;
  const int clamped = std::clamp(progress_, progressLow_, progressHigh_);
  const int percent = (clamped - progressLow_) * 100 / (progressHigh_ - progressLow_);
  if (progressStyle_ == ProgressStyle::Lines) {
    // A line each time the bar passes a tenth; going back (a new step) starts again.
    const int tenth = percent / 10;
    if (tenth > lastTenth_) {
      const std::string step = ElementText(ctl::kStatusLine);
      *progressOut_ << TerminalText(step.empty() ? ElementText(ctl::kHeading) : step) << " "
                    << tenth * 10 << "%\n" << std::flush;
    }
    lastTenth_ = tenth;
    return;
  }
  constexpr int kWidth = 40;
  const int filled = (clamped - progressLow_) * kWidth / (progressHigh_ - progressLow_);
  *progressOut_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
                << percent << "%\033[K" << std::flush;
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

void TerminalDesktop::OpenDocument(const std::string& path) { Inform("Report: " + path); }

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
