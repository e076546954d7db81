// src/update/TransferProgram.h
//
// The second long operation of an update: with the port open and the sealed image ready,
// it stops the PLC, writes the image with the block protocol, starts the PLC again and
// checks with the text commands that it answers; then it records the outcome and the
// operator in the report, has the report written and closes the log file. A refused
// program write ends it at once and leaves the PLC stopped, with nothing reported. The
// outcome is left in updateSucceeded; the port stays open for the wizard to close.
#pragma once

namespace velunor {

struct Session;

void TransferProgram(Session& session);

inline constexpr const char* kWriteErrorText = "Error during writing program to PLC!";
inline constexpr const char* kWriteErrorCaption = "Update Error";
inline constexpr const char* kPowerCycleText =
    "Update completed successfully! \r Please power-cycle instrument";

}  // namespace velunor
