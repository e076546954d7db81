// src/platform/posix/PosixLineSettings.h
//
// The line settings of the PLC link on a POSIX terminal device, for the updater and the
// simulated PLC alike: raw mode (no echo, no line editing, no CR/LF mapping, no software
// or hardware flow control), CLOCAL and CREAD, VMIN 0 and VTIME 0, 9600 baud; then 8 data
// bits, even parity and 1 stop bit in a second call, which a pseudo-terminal refuses (it
// has no parity). Every refused setting is ignored. With `markDamagedBytes` the second call
// also turns on the parity and framing checks of received bytes with their marking
// (INPCK and PARMRK, without IGNPAR and ISTRIP): a damaged byte then arrives as FF 00 and
// the byte, a good FF as FF FF. True when the driver took the marking (the stream must
// then be decoded, core/ParityMarks.h).
#pragma once

namespace velunor {

bool ApplyLineSettings(int fd, bool markDamagedBytes = false);

}  // namespace velunor
