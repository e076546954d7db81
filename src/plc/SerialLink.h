// src/plc/SerialLink.h
//
// The PLC link's use of the one serial port: opening it by name with the PLC's line
// settings, waiting for a received byte with a time-out, the break pulse, and the raw
// operations the text commands and the block protocol are built from. Every operation
// accepts the invalid handle (a null port) and then does nothing: writes send nothing,
// reads give no bytes, and WaitForByte waits its full time-out on the session's clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/SerialPort.h"

namespace velunor {

struct Session;

// Opens state.portName through session.ports. Logs "COM port" first; on failure the
// opener's reason as "Open COM port error" (level 2), then "Cannot Open %s!" (level 0).
std::unique_ptr<SerialPort> PLCOpenComport(Session& session);

// True as soon as a received byte waits; false after timeoutMs without one, logging
// "WaitForByte()" / "TIMEOUT" at level 2. A byte arriving later stays for the next read.
bool WaitForByte(Session& session, SerialPort* port, std::uint32_t timeoutMs);

// Pause, break on, hold, break off, pause.
void BreakPulse(Session& session, SerialPort* port, std::uint32_t beforeMs,
                std::uint32_t breakMs, std::uint32_t afterMs);

void PortWrite(SerialPort* port, std::span<const std::uint8_t> bytes);
std::size_t PortRead(SerialPort* port, std::span<std::uint8_t> into);   // 0 on null port
void PortPurge(SerialPort* port, unsigned flags);

// Closes the port (resets state.portHandle to the invalid handle).
void ClosePort(Session& session);

}  // namespace velunor
