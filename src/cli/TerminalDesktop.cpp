#include "cli/TerminalDesktop.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string_view>
#include <utility>

#include "cli/ButtonPrompt.h"
#include "core/Catalog.h"
#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "core/ShownPaths.h"
#include "core/TypedText.h"
#include "core/MessageBoxAnswers.h"
#include "image/SerialPatch.h"
#include "core/TextCase.h"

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

// The desktop's words for its buttons, and what a terminal's operator does instead.
struct Rewording {
  std::string_view desktop;
  std::string_view terminal;
};
constexpr Rewording kTerminalWords[] = {
    {"Check all COD file changes and click Next to continue or click Cancel to exit",
     "Check all COD file changes, then transfer (t) or cancel (c)"},
    {kPressTransferLine, "\r\nAnswer t to transfer"},
    {kConfigInstructionText, "Please select an option from the list below by its digit."},
    {kParamPromptText,
     "These values will be written to PLC. Change values (ROW=VALUE), then next to continue "
     "programming."},
};

std::string InTerminalWords(std::string text) {
  for (const Rewording& words : kTerminalWords) {
    for (std::size_t at = text.find(words.desktop); at != std::string::npos;
         at = text.find(words.desktop, at + words.terminal.size())) {
      text.replace(at, words.desktop.size(), words.terminal);
    }
  }
  return text;
}

}  // namespace

std::string TerminalText(const std::string& raw) {
  const std::string text = InTerminalWords(raw);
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
  return WithBackslashPaths(TextToUtf8(lines));
#else
  return TextToUtf8(lines);
#endif
}

TerminalDesktop::TerminalDesktop(std::istream& in, std::ostream& out, bool drawProgressBar)
    : in_(in),
      out_(out),
      errors_(&out),
      progressOut_(&out),
      progressStyle_(drawProgressBar ? ProgressStyle::Bar : ProgressStyle::None) {}

void TerminalDesktop::SetProgressOutput(std::ostream& stream, ProgressStyle style) {
  // The bar is wiped while progressOut_ still names the stream it was drawn on.
  ClearProgressBar();
  progressOut_ = &stream;
  progressStyle_ = style;
}

void TerminalDesktop::SetLanguage(Language language) { language_ = language; }

// In the terminal's own words first ("transfer (t)"), then in the operator's language.
std::string TerminalDesktop::Shown(const std::string& text) const {
  return TerminalText(ShownText(language_, InTerminalWords(text)));
}

OutputStreams TerminalDesktop::Streams() const { return OutputStreams(out_, *errors_, quietness_); }

void TerminalDesktop::Say(LineKind kind, const std::string& text) { Emit(Streams().For(kind), text); }

void TerminalDesktop::PrintVerdict(const std::string& text, bool succeeded) {
  if (stop_->Signal() != 0 && !muted_) {
    withheldVerdict_ = text;
    withheldSucceeded_ = succeeded;
    return;
  }
  Say(succeeded ? LineKind::Verdict : LineKind::FailureVerdict, text);
}

void TerminalDesktop::PrintWithheldVerdict() {
  if (withheldVerdict_.empty()) return;
  PrintLast(std::exchange(withheldVerdict_, {}), withheldSucceeded_ ? LineKind::Verdict : LineKind::FailureVerdict);
}

void TerminalDesktop::ShowLogLine(const std::string& line) {
  if (muted_) return;
  ClearProgressBar();
  *progressOut_ << TextToUtf8(line) << '\n' << std::flush;
  DrawProgressBar();
}

void TerminalDesktop::ShowPreAnswer(const std::string& prompt, const std::string& answer,
                                    const char* option) {
  ShowPreAnswerOn(Streams().For(LineKind::Text), prompt, answer, option);
}

void TerminalDesktop::ShowPreAnswerOn(std::ostream* stream, const std::string& prompt,
                                      const std::string& answer, const char* option) {
  if (stream == nullptr || muted_ || stop_->Signal() != 0) return;
  ClearProgressBar();
  *stream << Shown(prompt) << TerminalText(answer) << "  (" << option << ")\n" << std::flush;
  DrawProgressBar();
}

void TerminalDesktop::Refuse(const std::string& why) {
  if (refusedAnswer_.empty()) refusedAnswer_ = why;
  PrintError(why);
}

bool TerminalDesktop::AskToTransfer() {
  const std::string prompt = "Transfer the program to the PLC? (t = transfer, c = cancel): ";
  if (answers_.transfer) {
    // Used up by the first question, so a second ready page would ask.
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

std::ostream* TerminalDesktop::Emit(std::ostream* stream, const std::string& text) {
  if (stream == nullptr || muted_ || stop_->Signal() != 0) return nullptr;
  lastPrinted_ = text;
  ClearProgressBar();
  const std::string shown = Shown(text);
  *stream << shown;
  if (shown.empty() || shown.back() != '\n') *stream << '\n';
  stream->flush();
  DrawProgressBar();
  return stream;
}

void TerminalDesktop::PrintLast(const std::string& text, LineKind kind) {
  std::ostream* stream = Streams().For(kind);
  if (stream == nullptr) return;
  ClearProgressBar();
  const std::string shown = Shown(text);
  *stream << shown;
  if (shown.empty() || shown.back() != '\n') *stream << '\n';
  stream->flush();
  DrawProgressBar();
}

std::optional<std::string> TerminalDesktop::ReadAnswer(const std::string& prompt, bool asTyped) {
  return ReadAnswerOn(out_, prompt, asTyped);
}

std::optional<std::string> TerminalDesktop::ReadAnswerOn(std::ostream& stream, const std::string& prompt,
                                                         bool asTyped) {
  if (stop_->Signal() != 0) return std::nullopt;
  ClearProgressBar();
  stream << Shown(prompt) << std::flush;
  std::string line;
  if (inputEnded_ || !std::getline(in_, line)) {
    inputEnded_ = true;
    if (stop_->Signal() != 0) {   // the read was ended by the signal
      stream << "\n" << std::flush;
      return std::nullopt;
    }
    stream << Shown("(end of input)") << "\n" << std::flush;
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (echoAnswers_) stream << line << "\n" << std::flush;
  return asTyped ? line : TextFromUtf8(line);
}

int TerminalDesktop::MessageBox(const MessageBoxRequest& request) {
  const auto buttons = ButtonsOf(request.buttons);
  if (request.icon == MbIcon::Error || request.icon == MbIcon::Warning) {
    const std::string text = TerminalText(request.text);
    lastErrorBox_ = Trim(text.substr(0, text.find('\n')));
  }
  const bool problem = request.icon == MbIcon::Error || request.icon == MbIcon::Warning;
  const bool asked = buttons.size() > 1 && !answers_.yes;
  // A warning that asks goes with the errors, its question and answer under it; a question
  // standard input answers is shown whatever the quietness.
  const LineKind kind = !resultCaption_.empty() && request.caption == resultCaption_ ? LineKind::Result
                        : problem                                                    ? LineKind::Error
                        : asked                                                      ? LineKind::Question
                                                                                     : LineKind::Text;
  std::ostream* shownOn = Emit(Streams().For(kind), std::string(IconMark(request.icon)) + ShownText(language_, request.caption) + ":");
  Emit(shownOn, request.text);
  if (buttons.size() == 1) return buttons.front().result;
  if (answers_.yes) {
    const int goOn = GoOnAnswer(request);
    for (const BoxButton& button : buttons) {
      if (button.result == goOn) {
        ShowPreAnswerOn(shownOn, "Answer: ", button.word,
                        request.operatorOnly ? "--yes does not answer this question" : "--yes");
      }
    }
    return goOn;
  }

  const std::string prompt = ButtonPrompt(buttons);
  std::ostream& askOn = shownOn != nullptr ? *shownOn : out_;
  for (;;) {
    const auto answer = ReadAnswerOn(askOn, prompt, false);
    if (!answer) return SafeAnswer(request);
    if (const auto chosen = ChosenButton(buttons, Lower(Trim(*answer)))) return *chosen;
    Emit(&askOn, "Please answer with one of the buttons.");
  }
}

int TerminalDesktop::RunModalDialog(DialogModel& dialog) {
  dialog.Init();
  dialog.Activate();
  dialogs_.Run(dialog);
  if (!dialog.Ended()) dialog.Close();
  return dialog.Result();
}

OpenFileResult TerminalDesktop::OpenFile(const OpenFileRequest& request) {
  std::string filters;
  for (const auto& filter : request.filters) {
    filters += (filters.empty() ? "" : ", ") + ShownText(language_, filter.name);
  }
  Print(ShownText(language_, request.title) + (filters.empty() ? "" : " (" + filters + ")"));
  if (!request.initialPath.empty()) Print("Last chosen: " + request.initialPath);
  // A path goes to the system as typed.
  const auto answer = ReadAnswer("Path of the file (empty line cancels): ", true);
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
    Inform("== " + ShownText(language_, value) + " ==");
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
    Inform(ShownText(language_, "Changes:") + "\n" + ElementText(controlId));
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
  // The range is kept at least 1 wide, since DrawProgressBar divides by it: 0 to 0 becomes 0 to 1.
  progressHigh_ = high > low ? high : low + 1;
  lastTenth_ = 0;   // a new range is a new step
  DrawProgressBar();
}

void TerminalDesktop::SetProgressPosition(int position) {
  progress_ = position;
  DrawProgressBar();
}

void TerminalDesktop::ClearProgressBar() {
  // Without a bar on the line nothing is erased; otherwise text or a prompt standing there would
  // be wiped.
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
      *progressOut_ << Shown(step.empty() ? ElementText(ctl::kHeading) : step) << " "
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
// A terminal has no window to title, show or repaint, so these calls do nothing.
void TerminalDesktop::SetWindowTitle(std::string_view) {}
void TerminalDesktop::ShowMainWindow(bool) {}
void TerminalDesktop::RepaintMainWindow() {}

// The cursor is only remembered, so that a caller gets back the kind it set before and can restore
// it.
CursorKind TerminalDesktop::SetCursor(CursorKind cursor) {
  const CursorKind previous = cursor_;
  cursor_ = cursor;
  return previous;
}

// No viewer is started; the path is printed for the operator to open.
void TerminalDesktop::OpenDocument(const std::string& path) { Inform("Report: " + path); }

std::string TerminalDesktop::ElementText(int controlId) const {
  auto found = texts_.find(controlId);
  return found == texts_.end() ? std::string() : found->second;
}

// What ShowElement last set wins over the template. A control the template does not know counts as
// shown.
bool TerminalDesktop::ElementShown(int controlId) const {
  auto found = shown_.find(controlId);
  if (found != shown_.end()) return found->second;
  // As the main window's template has it at creation.
  const TemplateControl* control =
      FindTemplateControl(*FindDialogTemplate(ctl::kMainWindowTemplate), controlId);
  return control == nullptr || !control->hidden;
}

}  // namespace velunor::cli
