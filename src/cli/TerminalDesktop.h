// src/cli/TerminalDesktop.h
//
// The Desktop of the terminal wizard. It prints the heading and the status line as they
// change and, on a terminal, a progress bar; it asks every message box, dialog and
// open-file request on the output stream and reads one answer line each from the input
// stream. A box offers its buttons by their words and takes a word or its first letter; at
// end of input each question takes its safe answer, and a typed file name without an
// extension gets the default one, both as every front end does (core/MessageBoxAnswers.h).
// Answers given on the command line (cli/PreAnswers.h) are taken first, each by the question
// it answers; one the wizard refuses ends that question with its cancel and is kept as
// refusedAnswer(), for the program to end as wrong usage. Progress goes to its own stream
// (standard error): a bar on a terminal, else a plain line each time it passes a tenth of
// the range. Each line goes where cli/OutputStreams.h says for its kind: error and warning
// boxes, refusals and a failing run's last line to the error stream (the text stream until
// SetErrorOutput), the rest to the text stream, less of it when quiet; an answer given on the
// command line is shown under its question, on its question's stream, and only where that
// question was shown.
// The dialogs are the core's models, driven on the terminal by cli/TerminalDialogs.h, and the
// main window's elements start as its template has them; this only renders them.
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/OutputStreams.h"
#include "cli/PreAnswers.h"
#include "cli/TerminalDialogs.h"
#include "core/Desktop.h"
#include "core/Language.h"
#include "core/PortBox.h"
#include "core/StopRequest.h"

namespace velunor::cli {

enum class ProgressStyle { None, Bar, Lines };

class TerminalDesktop final : public Desktop {
 public:
  // drawProgressBar: a bar on `out` (SetProgressOutput chooses another stream and style).
  TerminalDesktop(std::istream& in, std::ostream& out, bool drawProgressBar);

  void SetPreAnswers(PreAnswers answers) { answers_ = std::move(answers); }
  void SetProgressOutput(std::ostream& stream, ProgressStyle style);
  void SetErrorOutput(std::ostream& stream) { errors_ = &stream; }
  void SetQuietness(Quietness quietness) { quietness_ = quietness; }
  // A box with this caption is the road's result (the verify's report), not an error.
  void SetResultCaption(std::string caption) { resultCaption_ = std::move(caption); }
  // The language the operator reads; every text printed or asked is shown in it
  // (core/Catalog.h), English until set.
  void SetLanguage(Language language);
  Language language() const { return language_; }
  // The answer of the command line that the wizard refused, with its reason ("" when none).
  const std::string& refusedAnswer() const { return refusedAnswer_; }

  int MessageBox(const MessageBoxRequest& request) override;
  int RunModalDialog(DialogModel& dialog) override;
  OpenFileResult OpenFile(const OpenFileRequest& request) override;

  void SetElementText(int controlId, std::string_view text) override;
  void ShowElement(int controlId, bool shown) override;
  void EnableElement(int controlId, bool enabled) override;
  void SetProgressRange(int low, int high) override;
  void SetProgressPosition(int position) override;
  void ClearPortList() override;
  int AddPortListItem(std::string_view item) override;
  void SelectPortListItem(int index) override;
  void SetPortBoxText(std::string_view text) override;
  std::string PortBoxText() override;
  std::vector<std::string> PortListItems() override;
  void SetWindowTitle(std::string_view title) override;
  void ShowMainWindow(bool shown) override;
  void RepaintMainWindow() override;
  CursorKind SetCursor(CursorKind cursor) override;
  void OpenDocument(const std::string& path) override;

  // Reads one answer line (without its line end, in ISO 8859-1, or `asTyped`, a name for the
  // system, as it came); nothing at end of input.
  std::optional<std::string> ReadAnswer(const std::string& prompt, bool asTyped = false);
  // Prints a text of the system (ISO 8859-1, CR or CR LF line ends) as terminal lines, on
  // the stream its kind goes to (nothing where the quietness leaves it out).
  void Say(LineKind kind, const std::string& text);
  // A question's text: always shown on the text stream.
  void Print(const std::string& text) { Say(LineKind::Question, text); }
  void Inform(const std::string& text) { Say(LineKind::Text, text); }
  void PrintError(const std::string& text) { Say(LineKind::Error, text); }
  // The run's last line: a verdict on the text stream when it succeeded, else on the errors.
  // After a signal it is kept, not printed, for PrintWithheldVerdict.
  void PrintVerdict(const std::string& text, bool succeeded);
  // The verdict a signal kept from being printed, printed now (a signal that cut only the
  // run's closing short leaves the run's own ending); nothing when there is none.
  void PrintWithheldVerdict();
  // The ready page's question: --transfer, else "t" or "c" from the input; true to transfer.
  bool AskToTransfer();
  // A log line as it is made (--verbose), on the progress stream.
  void ShowLogLine(const std::string& line);
  // A command-line answer taken for a page shown as text: shown after its prompt as if typed
  // (`option` names it), where texts are shown.
  void ShowPreAnswer(const std::string& prompt, const std::string& answer, const char* option);
  // A command-line answer the wizard refused: said, and the first one kept as refusedAnswer().
  void Refuse(const std::string& why);

  // Piped answers are not echoed by a terminal; with this on they are printed after their
  // prompt, so the transcript reads as a dialogue.
  void SetEchoAnswers(bool on) { echoAnswers_ = on; }
  // Nothing more is printed (the wizard's last page after Finish).
  void Mute() { muted_ = true; }
  // Once the request comes, nothing more is printed or asked: every question takes its safe
  // answer at once, as at the end of input (what the cut line makes the run say afterwards
  // is not the operator's news). It must outlive the desktop.
  void SetStopRequest(const StopRequest& stop) { stop_ = &stop; }
  // Prints the run's last line whatever was muted, on a line of its own, where its kind goes.
  void PrintLast(const std::string& text, LineKind kind = LineKind::FailureVerdict);

  std::string ElementText(int controlId) const;
  bool ElementShown(int controlId) const;
  // The first line of the last box shown with the error or warning icon ("" when none).
  const std::string& lastErrorBox() const { return lastErrorBox_; }

 private:
  // A text of the system in the operator's language, as terminal lines.
  std::string Shown(const std::string& text) const;
  void ClearProgressBar();
  void DrawProgressBar();
  // The answer shown on `stream`, the one its question was shown on (nowhere when null).
  void ShowPreAnswerOn(std::ostream* stream, const std::string& prompt, const std::string& answer,
                       const char* option);
  // Prints on `stream` (unless muted or stopped); the stream printed on, else null.
  std::ostream* Emit(std::ostream* stream, const std::string& text);
  std::optional<std::string> ReadAnswerOn(std::ostream& stream, const std::string& prompt, bool asTyped);
  OutputStreams Streams() const;

  std::istream& in_;
  std::ostream& out_;
  std::ostream* errors_;
  std::ostream* progressOut_;
  ProgressStyle progressStyle_;
  bool barShown_ = false;
  int lastTenth_ = 0;          // the tenth of the range the last progress line named
  Quietness quietness_ = Quietness::Normal;
  std::string resultCaption_;
  Language language_ = Language::English;
  PreAnswers answers_;
  TerminalDialogs dialogs_{*this, answers_};   // the modal dialogs (cli/TerminalDialogs.h)
  std::string refusedAnswer_;
  bool inputEnded_ = false;
  bool echoAnswers_ = false;
  bool muted_ = false;
  NoStopRequest noStop_;
  const StopRequest* stop_ = &noStop_;

  std::map<int, std::string> texts_;
  std::map<int, bool> shown_;
  int progressLow_ = 0;
  int progressHigh_ = 400;
  int progress_ = 0;
  PortBox portBox_;
  CursorKind cursor_ = CursorKind::Normal;
  std::string lastErrorBox_;
  std::string lastPrinted_;   // the text of the last Print
  std::string withheldVerdict_;
  bool withheldSucceeded_ = false;
};

// The terminal form of a text of the system: CR LF and lone CR become line feeds, the
// ISO 8859-1 bytes become UTF-8 while the names in it stay as typed (core/Latin1.h), and
// what the desktop asks of its buttons ("click Next") is said as the terminal's operator
// answers.
std::string TerminalText(const std::string& text);

}  // namespace velunor::cli
