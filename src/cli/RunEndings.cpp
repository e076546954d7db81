#include "cli/RunEndings.h"

#include <algorithm>

#include "core/SessionState.h"
#include "log/StatusTexts.h"
#include "update/RunEnding.h"
#include "update/RunOutcome.h"

namespace velunor::cli {

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool StoppedByOperator(const std::string& status) {
  return status == kUserBreakText || status == kUserAbortText || status == kStoppedByUserText;
}

}  // namespace

Opened<SerialPort> NotingPortOpener::Open(const std::string& name) {
  Opened<SerialPort> opened = inner().Open(name);
  if (!opened && listener_) {
    lastRefusal_ = name + ": " + opened.reason();
    listener_(name, opened.reason());
  }
  const std::string& note = opened.note();
  if (opened && !note.empty() && noteListener_ &&
      std::find(notesTold_.begin(), notesTold_.end(), note) == notesTold_.end()) {
    notesTold_.push_back(note);
    noteListener_(name, note);
  }
  return opened;
}

std::string WizardEndingLine(const SessionState& state, const WizardEnd& end) {
  // Files of the run that could not be written, said after any ending.
  const std::string problems = UnsavedFilesText(state);
  const std::string unsaved = problems.empty() ? "" : " " + problems;
  if (end.succeeded) return "Update complete: the new program runs in the PLC." + unsaved;
  if (state.record.runOutcome == outcome::kAlreadyCurrent) {
    return "Update not needed: the PLC already holds exactly this program; nothing was written to it." +
           unsaved;
  }
  const std::string& status = state.report.statusText;
  const std::string nothingWritten = end.transferStarted ? "" : "; nothing was written to the PLC";
  if (end.cancelled) return "Update cancelled" + nothingWritten + "." + unsaved;
  if (!end.transferStarted && (status.empty() || StoppedByOperator(status)) &&
      state.record.runCause.empty() && end.portRefusal.empty() && end.lastErrorBox.empty()) {
    return "Update cancelled" + (status.empty() ? "" : " (" + status + ")") + nothingWritten + "." +
           unsaved;
  }
  // The cause noted where the failure was met comes first: a later status text ("Calculating
  // checksum") must not stand in for it.
  std::string why;
  if (!end.portRefusal.empty()) {
    why = "cannot open " + end.portRefusal;
  } else if (!state.record.runCause.empty()) {
    why = state.record.runCause;
  } else if (!status.empty() && !EndsWith(status, "...") && !StoppedByOperator(status)) {
    why = status;
  } else if (!end.lastErrorBox.empty()) {
    why = end.lastErrorBox;
  } else {
    why = status;
  }
  RunEnding ending = EndingOf(state.record.runOutcome, why);
  // What the run noted of the PLC itself (a port gone in the middle of the transfer, a verify
  // after write that failed) says more than the table's row for the outcome.
  TakeNotedPlcState(state, ending);
  if (ending.plcState.empty() && !end.transferStarted) ending.plcState = "nothing was written to the PLC";
  return EndingLine(ending) + unsaved;
}

std::vector<std::string> RecordLines(const SessionState& state) {
  std::vector<std::string> lines;
  if (!state.image.codSaveProblem.empty()) {
    lines.push_back("Not saved: the modified COD file (" + state.image.codSaveProblem + ").");
  }
  if (!state.report.reportSaveProblem.empty()) {
    lines.push_back("Not saved: the programming report (" + state.report.reportSaveProblem + ").");
  }
  if (!state.image.pendingCodPath.empty()) {
    lines.push_back("Pending COD file: " + state.image.pendingCodPath +
                    " (not the instrument's record, which was left as it was).");
  }
  return lines;
}

std::string VerifyEndingLine(const VerifyResult& result) {
  switch (result.verdict) {
    case VerifyVerdict::Identical: return "Verify: identical: the PLC holds the COD file's program.";
    case VerifyVerdict::PerUnitOnly: {
      std::string names;
      for (const PerUnitWord& word : result.perUnit) {
        if (word.plcValue != word.fileValue) names += (names.empty() ? "" : ", ") + word.name;
      }
      return "Verify: per-unit values differ (" + names + "); the program is the COD file's.";
    }
    case VerifyVerdict::ProgramDiffers: {
      if (result.fileProgramBytes < 0) return "Verify: program differs: the COD file cannot be read.";
      std::string line = "Verify: program differs from the COD file";
      if (!result.differing.empty()) {
        line += ": " + std::to_string(result.differing.size()) + " byte range" +
                (result.differing.size() == 1 ? "" : "s") + ", the first at offset " +
                std::to_string(result.differing.front().first);
      }
      if (result.plcProgramBytes != result.fileProgramBytes) {
        line += "; program bytes: PLC " + std::to_string(result.plcProgramBytes) + ", file " +
                std::to_string(result.fileProgramBytes);
      }
      return line + ".";
    }
    case VerifyVerdict::Unreadable: break;
  }
  return "Verify: the PLC's program cannot be read whole and sound; no verdict.";
}

std::string RestoreEndingLine(const RestoreResult& result) {
  std::string heading = result.text;
  const std::string report = "\n" + result.verify.text;
  if (result.verified && EndsWith(heading, report)) heading.resize(heading.size() - report.size());
  std::string line = "Restore: ";
  for (const char c : heading) {
    if (c == '\r') continue;
    line += c == '\n' ? ' ' : c;
  }
  return line;
}

std::string DownloadEndingLine(bool succeeded, const std::string& dataPath,
                               const std::string& portRefusal) {
  if (succeeded) return "Service download complete: the PLC's program is in " + dataPath + ".";
  std::string line = "Service download failed";
  if (!portRefusal.empty()) line += ": cannot open " + portRefusal;
  return line + "; " + dataPath + " was left as it was.";
}

}  // namespace velunor::cli
