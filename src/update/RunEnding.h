// src/update/RunEnding.h
//
// How a run ended, in one statement a technician can act on: what stopped it (the cause,
// in the words the operator was shown where the system has them), the state the PLC is
// left in, and what to do next. The PLC's state and the next step of every outcome word
// are one table (RunEnding.cpp); the cause is the one noted where the failure was met
// (NoteRunCause), so a later status text never hides it. Both desktops show the statement
// on the finished page and the terminal says it in its last line, all from here; an
// outcome added later takes its row in the table and reads alike everywhere.
#pragma once

#include <string>
#include <string_view>

namespace velunor {

struct SessionState;

struct RunEnding {
  const char* lead = "";     // "Update failed", "Update not complete", ...
  std::string cause;         // without a closing "!" or "."
  std::string plcState;      // "nothing was written to the PLC"
  std::string nextStep;      // "Check ..., then start the update again"; may be empty
};

// The ending of an update that stopped with state.record.runOutcome; its cause is the one
// noted, else the status line's text unless that names a step still under way.
RunEnding UpdateEnding(const SessionState& state);

// Where the run noted the PLC's state itself (a port that went away in the middle of the
// transfer, a verify after write that failed), that state and its advice stand in for the
// outcome's usual ones; a run stopped for want of a backup gets the backup's advice.
void TakeNotedPlcState(const SessionState& state, RunEnding& ending);

// The PLC's state and next step of `outcomeWord` with the given cause.
RunEnding EndingOf(std::string_view outcomeWord, std::string cause);

// "cause; PLC state. Next step." (either part may be missing).
std::string EndingBody(const RunEnding& ending);

// The terminal's line: "Update failed: cause; PLC state. Next step."
std::string EndingLine(const RunEnding& ending);

// The desktop's statement, the body with a capital, then the files that could not be
// written ("Not saved: ..."); a succeeded run without such problems says nothing.
std::string EndingStatement(const RunEnding& ending, const SessionState& state);

// "Not saved: settings (...); log (...)." for the files of the run that could not be
// written; empty when there are none.
std::string UnsavedFilesText(const SessionState& state);

// The next step of a run stopped because the program it would replace could not be saved.
inline constexpr const char* kNoBackupNextStep =
    "Make a backup possible (a writable backups folder with free space, a whole read-back), or "
    "go on without one (--no-backup), then start the update again";

// The cause of needs-reboot: the program went in, the PLC fell silent after its start.
inline constexpr const char* kNoAnswerAfterStartText =
    "the PLC did not answer after the new program was started";

}  // namespace velunor
