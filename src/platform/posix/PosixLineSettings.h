// src/platform/posix/PosixLineSettings.h
//
// The line settings of the PLC link on a POSIX terminal device, for the updater and the
// simulated PLC alike: raw mode (no echo, no line editing, no CR/LF mapping, no software
// or hardware flow control), CLOCAL and CREAD, VMIN 0 and VTIME 0, 9600 baud; then 8 data
// bits, even parity and 1 stop bit in a second call, which a pseudo-terminal refuses (it
// has no parity). Every refused setting is ignored.
#pragma once

namespace velunor {

void ApplyLineSettings(int fd);

}  // namespace velunor
