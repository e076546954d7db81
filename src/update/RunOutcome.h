// src/update/RunOutcome.h
//
// The short machine words of the run record's "outcome": how a run ended, for a script
// or a production database to sort on without reading the heading text. The update sets
// the word where it knows the reason (state.record.runOutcome); a run that stops in the
// preparation without one is "cancelled" when the operator stopped it, else "not-complete".
#pragma once

namespace velunor::outcome {

inline constexpr const char* kOk = "ok";
inline constexpr const char* kCancelled = "cancelled";
inline constexpr const char* kNoPort = "no-port";
inline constexpr const char* kNoCommunication = "no-communication";
inline constexpr const char* kCodFileError = "cod-file-error";
inline constexpr const char* kSaveError = "save-error";
inline constexpr const char* kWriteError = "write-error";
// The line to the PLC was lost (a port gone, a device server gone) once the transfer had
// begun: the PLC may be stopped, or hold the new program; the run record's plcState says
// what is known.
inline constexpr const char* kLineLost = "line-lost";
inline constexpr const char* kNeedsReboot = "needs-reboot";
inline constexpr const char* kNotComplete = "not-complete";
// The PLC already held exactly the image to be sent, and the run wrote nothing (the skip of
// an identical program).
inline constexpr const char* kAlreadyCurrent = "already-current";
inline constexpr const char* kNothingReceived = "nothing-received";
inline constexpr const char* kDamagedAnswer = "damaged-answer";
inline constexpr const char* kIdentical = "identical";
inline constexpr const char* kPerUnitOnly = "per-unit-only";
inline constexpr const char* kProgramDiffers = "program-differs";
// A verify whose read-back was not whole and sound: no verdict on the program.
inline constexpr const char* kCannotBeRead = "cannot-be-read";
// A restore: the saved program written and read back identical.
inline constexpr const char* kRestored = "restored";
// A restore refused before writing: the file holds another instrument's program.
inline constexpr const char* kWrongInstrument = "wrong-instrument";
// Ended by a signal (or a closed console) at the line's next safe point.
inline constexpr const char* kInterrupted = "interrupted";

}  // namespace velunor::outcome
