#include "plc/SerialLink.h"

#include <cstdio>
#include <string>

#include "core/Session.h"
#include "log/EventLog.h"
#include "plc/PacedPort.h"

namespace velunor {

std::unique_ptr<SerialPort> PLCOpenComport(Session& session, const std::string& name) {
  LogEvent(session, EV_INFO, "COM port", name);
  Opened<SerialPort> opened = session.ports.Open(name);
  if (!opened) {
    const std::string& reason = opened.reason();
    LogEvent(session, EV_INFO, "Open COM port error", reason);
    const std::string message = "Cannot Open " + name + "!";
    LogEvent(session, EV_ERROR, "PLCOpenComport", message);
    NoteRunCause(session.state, reason.empty() ? message : message + " " + reason);
    return nullptr;
  }
  // The opener has applied 9600 8E1, raw mode and non-blocking reads; a refused setting
  // that leaves the port usable comes back as a note. The link keeps the line's pace on
  // top of whatever the port's own write waits.
  if (!opened.note().empty()) LogEvent(session, EV_INFO, "COM port setting", opened.note());
  LogEvent(session, EV_INFO, "Open COM port", "COM port opened successfully");
  // A port opened afresh has no reply on its way; the PLC's pace learned before stays.
  session.state.link.textReplyOutstanding = false;
  session.state.link.textPlcSilent = false;
  return std::make_unique<PacedPort>(opened.Take(), session.clock);
}

bool WaitForByte(Session& session, SerialPort* port, std::uint32_t timeoutMs) {
  Clock& clock = session.clock;
  const std::uint32_t t0 = clock.TickCount();
  for (;;) {
    if (port != nullptr && port->BytesWaiting() > 0) return true;
    std::uint32_t elapsed = clock.TickCount() - t0;
    if (elapsed >= timeoutMs) break;
    const std::uint32_t remaining = timeoutMs - elapsed;
    if (port != nullptr) {
      // A port that has gone gives nothing more: no waiting for it.
      if (port->Vanished()) return false;
      port->WaitReadable(remaining);
    } else {
      clock.Sleep(remaining);
    }
    // A byte that lands exactly as the time runs out belongs to the next read.
    elapsed = clock.TickCount() - t0;
    if (elapsed >= timeoutMs) break;
  }
  LogEvent(session, EV_INFO, "WaitForByte()", "TIMEOUT");
  return false;
}

void BreakPulse(Session& session, SerialPort* port, std::uint32_t beforeMs,
                std::uint32_t breakMs, std::uint32_t afterMs) {
  session.clock.Sleep(beforeMs);
  if (port != nullptr) port->SetBreak(true);
  session.clock.Sleep(breakMs);
  if (port != nullptr) port->SetBreak(false);
  session.clock.Sleep(afterMs);
}

std::size_t ReadCompleteReply(Session& session, SerialPort* port, std::span<std::uint8_t> into,
                              const ReplyComplete& complete, bool awaitFirst,
                              std::uint32_t quietGapMs, std::uint32_t piecesLimitMs) {
  std::size_t count = PortRead(port, into);
  if (port == nullptr || (count == 0 && !awaitFirst)) return count;
  Clock& clock = session.clock;
  const std::uint32_t began = clock.TickCount();
  while (count < into.size() && !complete(into.first(count))) {
    // Await the next piece for one quiet gap after the last one.
    const std::uint32_t gapBegan = clock.TickCount();
    for (std::uint32_t quiet = 0;
         quiet < quietGapMs && port->BytesWaiting() == 0 && !port->Vanished();
         quiet = clock.TickCount() - gapBegan) {
      port->WaitReadable(quietGapMs - quiet);
    }
    const std::size_t more = PortRead(port, into.subspan(count));
    if (more == 0) break;
    count += more;
    if (clock.TickCount() - began >= piecesLimitMs) break;
  }
  return count;
}

bool EndsInCrLf(std::span<const std::uint8_t> received) {
  const std::size_t n = received.size();
  return n >= 2 && received[n - 2] == '\r' && received[n - 1] == '\n';
}

bool LineDamaged(Session& session, SerialPort* port) {
  if (port == nullptr) return false;
  const unsigned faults = port->TakeLineFaults();
  if ((faults & kParityError) != 0) LogEvent(session, EV_WARNING, "Line", kParityErrorText);
  if ((faults & kFramingError) != 0) LogEvent(session, EV_WARNING, "Line", kFramingErrorText);
  if ((faults & kReceiveOverrun) != 0) LogEvent(session, EV_WARNING, "Line", kReceiveOverrunText);
  return faults != 0;
}

void ForgetLineFaults(SerialPort* port) {
  if (port != nullptr) port->TakeLineFaults();
}

bool PortVanished(const Session& session) {
  const auto& port = session.state.link.portHandle;
  return port && port->Vanished();
}

std::string PortWentAwayText(const std::string& portName) {
  return "The serial port " + portName + " went away";
}

void PortWrite(SerialPort* port, std::span<const std::uint8_t> bytes) {
  if (port != nullptr) port->Write(bytes);
}

std::size_t PortRead(SerialPort* port, std::span<std::uint8_t> into) {
  if (port == nullptr || into.empty()) return 0;
  const std::size_t count = port->Read(into);
  return count > into.size() ? into.size() : count;
}

void PortPurge(SerialPort* port, unsigned flags) {
  if (port != nullptr) port->Purge(flags);
}

void ClosePort(Session& session) { session.state.link.portHandle.reset(); }

}  // namespace velunor
