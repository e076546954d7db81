// sim/tool/Simulator.h
//
// The simulated instrument PLC served on the line the options name, until SIGTERM or SIGINT
// (the dump written then too). The PlcPeer state machine runs on the real clock, with the
// line paced both ways at 9600 baud, 11 bits a byte: a byte read from the line reaches the
// PLC after its time on the wire, queued behind the bytes before it (a pseudo-terminal hands
// over a whole write at once, a real line does not), and the PLC's bytes are written to the
// line when they would reach the host's program through the hardware --line names
// (sim/LineModel.h). With --no-pacing both happen at once. --noise flips one random bit in a
// share of the bytes both ways; with --parity-marks (pseudo-terminal only) the bytes go to
// the host as a driver with PARMRK hands them over, the pseudo-terminal's own marking (its
// doubling of a good FF) being switched off before each write. A host that leaves a block
// exchange has it given up (sim/PlcPeer.h), and one that closes the pseudo-terminal, or is
// killed, leaves it free for the next, as a real device is. With --tcp it listens on
// 127.0.0.1:PORT (0: a free port, printed as "ready tcp://127.0.0.1:N") and serves one
// connection at a time: raw bytes, or with --rfc2217 the server side of the telnet COM port
// control (sim/tool/ComPortServer.h; IAC doubled both ways). A host that disconnects leaves
// it listening for the next.
#pragma once

#include "sim/tool/SimOptions.h"

namespace velunor {

// The exit status: 0 after a signal, 1 when the line fails, 2 for a bad state or capture.
int RunSimulator(SimOptions options);

}  // namespace velunor
