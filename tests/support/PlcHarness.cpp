#include "PlcHarness.h"

#include <cstdlib>

#include "TempDir.h"
#include "log/EventLog.h"
#include "plc/BlockProtocol.h"
#include "plc/SerialLink.h"

namespace velunor::test {

namespace {

constexpr std::size_t kKeyWidth = 28;

// Column 0 is the mark, the tick runs from column 2 to the next blank, and the rest is the padded
// key, " - " and the text. A line that breaks off early keeps the defaults for what it lacks;
// without a separator the whole rest becomes the key.
LoggedEvent ParseLine(const std::string& line) {
  LoggedEvent event;
  if (line.empty()) return event;
  event.mark = line[0];
  const std::size_t tickEnd = line.find(' ', 2);
  if (tickEnd == std::string::npos) return event;
  event.tick = static_cast<std::uint32_t>(std::strtoul(line.c_str() + 2, nullptr, 10));
  const std::string rest = line.substr(tickEnd + 1);
  std::size_t separator = std::string::npos;
  if (rest.size() >= kKeyWidth + 3 && rest.compare(kKeyWidth, 3, " - ") == 0) {
    separator = kKeyWidth;
  } else {
    // A key longer than the padding pushes the separator to the right. Searching from the padding
    // width on keeps a " - " inside the first 28 characters as part of the key.
    separator = rest.find(" - ", kKeyWidth);
  }
  if (separator == std::string::npos) {
    event.key = rest;
    return event;
  }
  event.key = rest.substr(0, separator);
  while (!event.key.empty() && event.key.back() == ' ') event.key.pop_back();
  event.text = rest.substr(separator + 3);
  return event;
}

}  // namespace

PlcHarness::PlcHarness() {
  state().options.logToFile = true;
  state().link.portName = kPortName;
  t.ports.candidates = {kPortName};
  t.ports.open = [this](const std::string&, std::string& reason) -> std::unique_ptr<SerialPort> {
    if (!refuseReason_.empty()) {
      reason = refuseReason_;
      return nullptr;
    }
    if (link != nullptr) {
      reason = "Device or resource busy - the port is in use by another program";
      return nullptr;
    }
    auto opened = std::make_unique<SimLink>(t.clock, peer, &wire, network);
    opened->onClose = [this] { link = nullptr; };
    link = opened.get();
    return opened;
  };
}

PlcHarness::~PlcHarness() {
  state().link.portHandle.reset();   // the link refers to the peer, which goes first
}

void PlcHarness::LoadProgram(const std::vector<std::uint8_t>& cod) {
  peer.LoadCod(cod);
  peer.Start();
}

// The answers are queued in order, seven empty ones first, so this must be called before the
// read-back starts and with no other answers waiting.
void PlcHarness::AnswerReadBackWith(const std::vector<std::uint8_t>& answer) {
  for (int k = 0; k < 7; ++k) peer.AnswerNextBlockWith(RawAnswer{});
  RawAnswer program;
  program.onAck = {{{0, BuildPacket(0, answer)}}, {{0, {kEot}}}};
  peer.AnswerNextBlockWith(program);
}

void PlcHarness::OpenPort() { state().link.portHandle = PLCOpenComport(session(), state().link.portName); }

// A capacity of zero or less passes an empty buffer. Otherwise the buffer is cut to the count that
// PLCSession returns.
std::vector<std::uint8_t> PlcHarness::Exchange(const std::vector<std::uint8_t>& payload,
                                               int capacity) {
  if (!state().link.portHandle) OpenPort();
  std::vector<std::uint8_t> answer(static_cast<std::size_t>(capacity > 0 ? capacity : 0));
  const int n = PLCSession(session(), state().link.portHandle.get(), payload.data(),
                           static_cast<int>(payload.size()), answer.data(), capacity);
  answer.resize(static_cast<std::size_t>(n));
  return answer;
}

// Reads and parses the whole file on each call, and WithKey, Count and Logged all go through here;
// keep the result when checking many keys.
std::vector<LoggedEvent> PlcHarness::Log() {
  CloseLogFile(session());   // the next event opens it again
  std::vector<LoggedEvent> events;
  for (const std::string& line : ReadLines(LogFilePath(session()))) {
    if (!line.empty()) events.push_back(ParseLine(line));
  }
  return events;
}

std::vector<LoggedEvent> PlcHarness::WithKey(std::string_view key) {
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);   // as the log pads it
  std::vector<LoggedEvent> found;
  for (LoggedEvent& event : Log()) {
    // The whole key must match, case included. Moving is fine because Log() returned a fresh list.
    if (event.key == key) found.push_back(std::move(event));
  }
  return found;
}

bool PlcHarness::Logged(std::string_view key) { return Count(key) > 0; }

int PlcHarness::Count(std::string_view key) { return static_cast<int>(WithKey(key).size()); }

std::vector<std::vector<std::uint8_t>> PlcHarness::Writes() const {
  std::vector<std::vector<std::uint8_t>> writes;
  for (const WireEvent& event : wire) {
    if (event.kind == WireEvent::Write) writes.push_back(event.bytes);
  }
  return writes;
}

std::vector<std::vector<std::uint8_t>> PlcHarness::PacketsSent() const {
  std::vector<std::vector<std::uint8_t>> packets;
  for (const WireEvent& event : wire) {
    // Judged by the first byte of each write, so the emptiness test must come before the index.
    if (event.kind == WireEvent::Write && !event.bytes.empty() && event.bytes[0] == kSoh) {
      packets.push_back(event.bytes);
    }
  }
  return packets;
}

}  // namespace velunor::test
