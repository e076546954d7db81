// src/update/TransferProgram.h
//
// The second long operation of an update: with the port open and the sealed image ready,
// it stops the PLC, writes the image with the block protocol, starts the PLC again and
// checks with the text commands that it answers; then it records the outcome and the
// operator in the report, has the report written and closes the log file. The stop, the
// start and the status after it count only when confirmed (ConfirmedExchange in the .cpp)
// and are sent again until they are, within the run's repeats; a start never confirmed ends
// the run needs-reboot, the PLC perhaps stopped. A program write the PLC refused (30 01) or
// did not soundly confirm is sent again, the same image after the same pause with the PLC
// left stopped, up to WriteAttemptsOf(state.options) in all when state.options.repeatExchanges;
// when every attempt failed the run ends there, the PLC with its old program (stopped, or
// perhaps stopped where its stop was not confirmed), and the box, the status line, the
// report and the run record say so, how many writes were made and what to do. A line given
// up (plc/BlockProtocol.h) ends the run at once. A port that goes away ends the run at once with the state
// the PLC is left in. With state.options.verifyAfter, a PLC that passed the final test is read
// back and must hold the program sent (update/VerifyAfterWrite.h); one that holds other bytes,
// or whose program cannot be read back soundly, ends the run as a write error naming the
// differing ranges, and the production record stays pending. The outcome is left in
// updateSucceeded; the port stays open for the wizard to close.
#pragma once

#include <string>

namespace velunor {

struct Session;

void TransferProgram(Session& session);

inline constexpr const char* kWriteErrorText = "Error during writing program to PLC!";
inline constexpr const char* kWriteErrorCaption = "Update Error";
// The stop, the start and the status after it are sent up to kCommandRepeats more times
// until confirmed.
inline constexpr int kCommandRepeats = 2;
// What the operator is told when no write attempt was accepted.
inline constexpr const char* kStoppedOldProgramText =
    "The PLC is stopped and holds its old program (it is unchanged).\nRun the update again.";
// The same where the stop was never confirmed.
inline constexpr const char* kMaybeStoppedOldProgramText =
    "The PLC may be stopped; it holds its old program (it is unchanged).\nRun the update again.";
// The status line after that box (the box has said the error itself).
inline constexpr const char* kWriteFailedStatusText =
    "Write failed: the PLC is stopped and holds its old program; run the update again.";
inline constexpr const char* kWriteFailedMaybeStoppedText =
    "Write failed: the PLC may be stopped and holds its old program; run the update again.";

// "1 write attempt was made", "3 write attempts were made".
std::string WriteAttemptsText(int attempts);
inline constexpr const char* kPowerCycleText =
    "Update completed successfully! \r Please power-cycle instrument";

}  // namespace velunor
