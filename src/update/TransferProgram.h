// src/update/TransferProgram.h
//
// The second long operation of an update: with the port open and the sealed image ready,
// it stops the PLC, writes the image with the block protocol, starts the PLC again and
// checks with the text commands that it answers; then it records the outcome and the
// operator in the report, has the report written and closes the log file. A program write
// the PLC refused (30 01) or did not soundly confirm is sent again, the same image after the
// same pause with the PLC left stopped, up to kWriteRepeats more times when
// state.options.repeatExchanges; when every attempt failed the run ends there, the PLC
// stopped with its old program, and the box, the status line, the report and the run
// record say so and what to do. A port that goes away ends the run at once with the state
// the PLC is left in. With state.options.verifyAfter, a PLC that passed the final test is read
// back and must hold the program sent (update/VerifyAfterWrite.h); one that holds other bytes,
// or whose program cannot be read back soundly, ends the run as a write error naming the
// differing ranges, and the production record stays pending. The outcome is left in
// updateSucceeded; the port stays open for the wizard to close.
#pragma once

namespace velunor {

struct Session;

void TransferProgram(Session& session);

inline constexpr const char* kWriteErrorText = "Error during writing program to PLC!";
inline constexpr const char* kWriteErrorCaption = "Update Error";
inline constexpr int kWriteRepeats = 2;
// What the operator is told when no write attempt was accepted.
inline constexpr const char* kStoppedOldProgramText =
    "The PLC is stopped and holds its old program (it is unchanged).\nRun the update again.";
// The status line after that box (the box has said the error itself).
inline constexpr const char* kWriteFailedStatusText =
    "Write failed: the PLC is stopped and holds its old program; run the update again.";
inline constexpr const char* kPowerCycleText =
    "Update completed successfully! \r Please power-cycle instrument";

}  // namespace velunor
