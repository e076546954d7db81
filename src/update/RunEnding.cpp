#include "update/RunEnding.h"

#include <cctype>

#include "core/SessionState.h"
#include "update/RunOutcome.h"

namespace velunor {

namespace {

constexpr const char* kNothingWritten = "nothing was written to the PLC";

// The pointers refer to string literals, so RunEnding can keep lead without copying it. An empty
// nextStep drops that sentence from the statement.
struct EndingRow {
  const char* word;
  const char* lead;
  const char* plcState;
  const char* nextStep;
};

// One row per outcome word of an update.
constexpr EndingRow kEndingRows[] = {
    {outcome::kOk, "Update complete", "the new program runs in the PLC", ""},
    {outcome::kCancelled, "Update cancelled", kNothingWritten, ""},
    {outcome::kNoPort, "Update failed", kNothingWritten,
     "Check the port name and that no other program uses the port, then start the update again"},
    {outcome::kNoCommunication, "Update failed", kNothingWritten,
     "Check that the instrument is switched on and its cable is plugged into this port, then "
     "start the update again"},
    {outcome::kCodFileError, "Update failed", kNothingWritten,
     "Choose a readable COD file and start the update again"},
    {outcome::kSaveError, "Update failed", kNothingWritten,
     "Make the model folder writable (or free space on its disk), then start the update again"},
    {outcome::kWriteError, "Update failed",
     "the PLC is stopped and holds its old program (it is unchanged)",
     "Run the update again; should the write fail once more, check the cable before "
     "power-cycling the instrument"},
    {outcome::kLineLost, "Update failed", "the line to the PLC was lost during the transfer",
     "Check the cable (or the device server), then run the update again"},
    {outcome::kNeedsReboot, "Update not complete",
     "the new program was written and started, but the PLC's state is not known",
     "Power-cycle the instrument, then check with Verify that it holds the new program"},
    {outcome::kNotComplete, "Update failed", kNothingWritten, "Start the update again"},
    {outcome::kAlreadyCurrent, "Update not needed", "", ""},
};

bool EndsWith(const std::string& text, std::string_view tail) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// One line, without the closing mark: "Error during creating folder\nPermission denied"
// reads "Error during creating folder: Permission denied".
std::string CauseText(std::string cause) {
  std::string line;
  bool lineBreak = false;
  for (const char c : cause) {
    if (c == '\r' || c == '\n') {
      // Breaks before the first text are ignored, and several in a row count as one.
      lineBreak = !line.empty();
      continue;
    }
    // The join waits for the next character, so breaks at the end of the text add nothing.
    if (lineBreak) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      // A line that already ends in a mark gets no colon: "Failed!\r\nDisk full" reads "Failed!
      // Disk full".
      if (!line.empty() && line.back() != '!' && line.back() != '.' && line.back() != ':') line += ":";
      line += ' ';
      lineBreak = false;
      // The join has just written a space, so one that opens the next line is dropped.
      if (c == ' ') continue;
    }
    line += c;
  }
  // Closing marks go because EndingBody adds its own period; "Port lost!" would otherwise read
  // "Port lost!.".
  while (!line.empty() && (line.back() == ' ' || line.back() == '!' || line.back() == '.')) {
    line.pop_back();
  }
  return line;
}

}  // namespace

RunEnding EndingOf(std::string_view outcomeWord, std::string cause) {
  RunEnding ending;
  // A word without a row, such as kInterrupted, keeps this lead and leaves the PLC state and next
  // step empty, so only the cause is told.
  ending.lead = "Update failed";
  ending.cause = CauseText(std::move(cause));
  for (const EndingRow& row : kEndingRows) {
    if (outcomeWord != row.word) continue;
    ending.lead = row.lead;
    ending.plcState = row.plcState;
    ending.nextStep = row.nextStep;
  }
  return ending;
}

RunEnding UpdateEnding(const SessionState& state) {
  std::string cause = state.record.runCause;
  const std::string& status = state.report.statusText;
  if (cause.empty() && !EndsWith(status, "...")) cause = status;
  RunEnding ending = EndingOf(state.record.runOutcome, cause);
  TakeNotedPlcState(state, ending);
  return ending;
}

void TakeNotedPlcState(const SessionState& state, RunEnding& ending) {
  // A save error before any write is the production record's or, here, the backup's.
  if (state.record.runOutcome == outcome::kSaveError && !state.image.backupProblem.empty() &&
      state.image.backupPath.empty()) {
    ending.nextStep = kNoBackupNextStep;
  }
  // A refused write notes the state its row already says; a write the verify after it
  // found wrong leaves the PLC running, which the row does not say.
  const bool rowSaysIt = state.record.runOutcome == outcome::kWriteError &&
                         state.record.verifyAfter.empty() && state.record.stopConfirmed;
  std::string plcState = state.record.plcState;
  if (plcState.empty() || rowSaysIt) return;
  while (!plcState.empty() && plcState.back() == '.') plcState.pop_back();
  ending.plcState.clear();
  ending.nextStep = plcState;
}

std::string EndingBody(const RunEnding& ending) {
  std::string text = ending.cause;
  // The semicolon appears only between two parts; with no cause the text starts with the PLC
  // state.
  if (!ending.plcState.empty()) text += (text.empty() ? "" : "; ") + ending.plcState;
  if (!text.empty()) text += ".";
  if (!ending.nextStep.empty()) text += (text.empty() ? "" : " ") + ending.nextStep + ".";
  return text;
}

std::string EndingLine(const RunEnding& ending) {
  const std::string body = EndingBody(ending);
  if (body.empty()) return std::string(ending.lead) + ".";
  // The colon introduces a cause. Without one the line reads "Update complete; the new program
  // runs in the PLC."
  return std::string(ending.lead) + (ending.cause.empty() ? "; " : ": ") + body;
}

std::string EndingStatement(const RunEnding& ending, const SessionState& state) {
  std::string text;
  if (state.record.runOutcome != outcome::kOk) {
    text = EndingBody(ending);
    // The cast is needed because toupper is undefined for negative char values, which UTF-8 bytes
    // can be.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  }
  const std::string unsaved = UnsavedFilesText(state);
  if (!unsaved.empty()) text += (text.empty() ? "" : " ") + unsaved;
  return text;
}

std::string UnsavedFilesText(const SessionState& state) {
  // Empty rather than a bare "Not saved: ." lets EndingStatement leave the sentence out.
  if (state.record.fileProblems.empty()) return {};
  std::string text = "Not saved: ";
  for (std::size_t k = 0; k < state.record.fileProblems.size(); ++k) {
    text += (k == 0 ? "" : "; ") + state.record.fileProblems[k];
  }
  return text + ".";
}

}  // namespace velunor
