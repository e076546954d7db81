#include "plc/TextCommands.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "core/PlcFamily.h"
#include "core/Session.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "plc/SerialLink.h"

namespace velunor {

namespace {

constexpr std::uint32_t kLateReplyMarginMs = 50;
constexpr std::size_t kDropChunk = 64;
constexpr const char* kNoQuietText = "the line did not fall quiet; no reply is taken";
constexpr const char* kLateReplyFormat = "reply came after %u ms; replies are now awaited %u ms";
constexpr std::size_t kControlReplyLimit = 10;
constexpr std::size_t kDmReplyLimit = 10;
constexpr std::size_t kCommandLimit = 30;
constexpr std::size_t kTextReplySize = 80;
constexpr int kDmAttemptLimit = 10;
constexpr std::uint32_t kDmAttemptPauseMs = 50;
constexpr std::uint32_t kGreetingPauseMs = 100;
constexpr int kFirstRelay = kHostPlc.firstRelay3100;

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Leading decimal digits of text (which begins with one); -1 when they overflow.
std::int32_t LeadingNumber(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) break;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) return -1;
  }
  return static_cast<std::int32_t>(value);
}

void DropWaiting(SerialPort* port, std::vector<std::uint8_t>& dropped) {
  std::uint8_t chunk[kDropChunk];
  for (std::size_t n = PortRead(port, chunk); n > 0; n = PortRead(port, chunk)) {
    dropped.insert(dropped.end(), chunk, chunk + n);
  }
}

// Waits for a byte until limitMs after `since`; true once one waits.
bool AwaitByteUntil(Clock& clock, SerialPort* port, std::uint32_t since, std::uint32_t limitMs) {
  for (;;) {
    if (port->BytesWaiting() > 0) return true;
    const std::uint32_t elapsed = clock.TickCount() - since;
    if (elapsed >= limitMs) return false;
    port->WaitReadable(limitMs - elapsed);
  }
}

// Before a text command: nothing an earlier exchange left may be taken as its reply. When
// the last command got no reply in its wait, that reply may still be on its way: it is
// awaited until kLateReplyLimitMs after that command and dropped, and every later command
// waits long enough for the latency seen. Then whatever waits is dropped until the line
// has been quiet for one quiet gap; false when it does not fall quiet within
// kLateReplyLimitMs (a line that keeps delivering bytes): no reply can be told apart there.
bool QuietLine(Session& session, SerialPort* port) {
  LinkFields& link = session.state.link;
  if (port == nullptr) return true;
  Clock& clock = session.clock;
  if (link.textReplyOutstanding) {
    link.textReplyOutstanding = false;
    if (AwaitByteUntil(clock, port, link.textCommandTick, kLateReplyLimitMs)) {
      const std::uint32_t latency = clock.TickCount() - link.textCommandTick;
      link.textReplyLatencyMs = std::max(link.textReplyLatencyMs, latency);
      link.textReplyWaitMs =
          std::clamp(latency + kLateReplyMarginMs, link.textReplyWaitMs, kLateReplyLimitMs);
      LogEvent(session, EV_WARNING, kLateReplyKey,
               Format(kLateReplyFormat, static_cast<unsigned>(latency),
                      static_cast<unsigned>(link.textReplyWaitMs)));
    } else {
      // Nothing came: a PLC that does not answer is not awaited so long again until it
      // has answered once more.
      link.textPlcSilent = true;
    }
  }
  std::vector<std::uint8_t> dropped;
  const std::uint32_t began = clock.TickCount();
  bool quiet = true;
  while (port->BytesWaiting() > 0) {
    if (clock.TickCount() - began >= kLateReplyLimitMs) {
      quiet = false;
      break;
    }
    DropWaiting(port, dropped);
    AwaitByteUntil(clock, port, clock.TickCount(), kQuietGapMs);
  }
  if (!dropped.empty()) LogEvent(session, EV_INFO, "Dropped", dropped);
  if (!quiet) LogEvent(session, EV_WARNING, "Text reply", kNoQuietText);
  return quiet;
}

// After a text command went out on a line that fell quiet before it: its reply, when its
// first byte comes within the wait; 0 otherwise, and then the reply counts as outstanding
// (unless the PLC has been silent). On a line that did not fall quiet nothing is taken.
std::size_t ReadTextReply(Session& session, SerialPort* port, std::span<std::uint8_t> into,
                          bool lineQuiet) {
  LinkFields& link = session.state.link;
  link.textCommandTick = session.clock.TickCount();
  if (!lineQuiet) return 0;
  if (!WaitForByte(session, port, link.textReplyWaitMs)) {
    link.textReplyOutstanding = port != nullptr && !link.textPlcSilent;
    return 0;
  }
  link.textPlcSilent = false;
  link.plcHeard = true;
  link.textReplyLatencyMs =
      std::max(link.textReplyLatencyMs, session.clock.TickCount() - link.textCommandTick);
  return ReadCompleteReply(session, port, into, EndsInCrLf);
}

}  // namespace

int SendControl(Session& session, std::string_view command, std::string_view sendKey,
                std::string_view replyKey) {
  SessionState& state = session.state;
  SerialPort* port = state.link.portHandle.get();
  const bool quiet = QuietLine(session, port);
  PortWrite(port, AsBytes(command));
  LogEvent(session, EV_SEND, sendKey, AsBytes(command));
  if (state.link.ReplyBuffer.size() < kControlReplyLimit) state.link.ReplyBuffer.resize(kReplyBufferSize);
  const std::span<std::uint8_t> reply(state.link.ReplyBuffer.data(), kControlReplyLimit);
  std::size_t count = ReadTextReply(session, port, reply, quiet);
  // A reply with a damaged byte is no reply.
  if (LineDamaged(session, port)) count = 0;
  // The greeting and final tests judge this reply alone: what an earlier command left in
  // the rest of the reply's room is cleared, so a PLC that has gone silent fails them.
  std::fill(reply.begin() + static_cast<std::ptrdiff_t>(count), reply.end(), std::uint8_t{0});
  LogEvent(session, EV_RECEIVE, replyKey, std::span<const std::uint8_t>(reply.data(), count));
  return static_cast<int>(count);
}

int SendCr(Session& session) { return SendControl(session, "CR\r", "Send CR", "Read CC"); }

int SendJudgedCr(Session& session) {
  const int count = SendCr(session);
  if (count != 0 || !session.state.link.textReplyOutstanding) return count;
  // Its reply is late: the next CR awaits and drops it, then waits long enough for its own.
  return SendCr(session);
}

int SendCq(Session& session, std::string_view replyKey) {
  return SendControl(session, "CQ\r", "Send CQ", replyKey);
}

bool SendCommand(Session& session, std::string_view command, std::string& reply,
                 std::size_t size) {
  SerialPort* port = session.state.link.portHandle.get();
  reply.clear();
  std::string line(command.substr(0, kCommandLimit));
  line += '\r';
  const bool quiet = QuietLine(session, port);
  LogEvent(session, EV_RECEIVE, "Send", AsBytes(line));
  PortWrite(port, AsBytes(line));
  std::vector<std::uint8_t> received(size > 0 ? size - 1 : 0);
  std::size_t count = ReadTextReply(session, port, received, quiet);
  if (LineDamaged(session, port)) count = 0;
  reply.assign(reinterpret_cast<const char*>(received.data()), count);
  LogEvent(session, EV_RECEIVE, "Receive", AsBytes(reply));
  return count != 0;
}

std::int32_t ParseDmReply(std::string_view reply) {
  if (reply.empty() || !IsDigit(reply.front())) return -1;
  return LeadingNumber(reply);
}

std::int32_t ReadDM(Session& session, int dm) {
  SerialPort* port = session.state.link.portHandle.get();
  char command[32];
  std::snprintf(command, sizeof command, "RD DM%d\r", dm);
  char key[32];
  std::snprintf(key, sizeof key, "RD DM%d", dm);

  std::int32_t previous = -2;
  std::int32_t current = -2;
  int attempts = 0;
  do {
    previous = current;
    const bool quiet = QuietLine(session, port);
    PortWrite(port, AsBytes(command));
    std::uint8_t reply[kDmReplyLimit];
    std::size_t count = ReadTextReply(session, port, reply, quiet);
    if (LineDamaged(session, port)) count = 0;
    LogEvent(session, EV_RECEIVE, key, std::span<const std::uint8_t>(reply, count));
    current = ParseDmReply(std::string_view(reinterpret_cast<const char*>(reply), count));
    ++attempts;
    session.clock.Sleep(kDmAttemptPauseMs);
  } while (!(attempts >= 2 && current == previous) && attempts < kDmAttemptLimit);

  if (current == previous && current != -1) return current;
  char message[64];
  if (current == previous) {
    std::snprintf(message, sizeof message, "2 times Error read DM%d", dm);
  } else {
    std::snprintf(message, sizeof message, "10 times error of read DM%d", dm);
  }
  LogEvent(session, EV_WARNING, message, kNoText);
  return -1;
}

namespace {

// Sends `command` until `parses` takes its reply: a reply that did not come in time is
// asked once more (a late reply is noticed by the next command, which then waits long
// enough); with the run's repeats on, a reply that came but does not parse (the PLC's E1 to
// a command the line damaged) is asked again as one that never came, up to
// kTextReadAttempts in all. True when a reply parsed; `reply` holds the last one.
bool AskUntilParsed(Session& session, std::string_view command, std::string& reply,
                    const std::function<bool(const std::string&)>& parses) {
  const int attempts = session.state.options.repeatExchanges ? kTextReadAttempts : 2;
  for (int asked = 1; asked <= attempts; ++asked) {
    const bool replied = SendCommand(session, command, reply, kTextReplySize);
    if (replied && parses(reply)) return true;
    if (replied && !session.state.options.repeatExchanges) return false;
    if (PortVanished(session)) return false;
  }
  return false;
}

}  // namespace

std::int32_t ReadRelayWord(Session& session) {
  std::uint16_t word = 0;
  int unread = -1;
  for (int k = 0; k < 16; ++k) {
    const std::string command = "RD " + std::to_string(kFirstRelay + k);
    std::string reply;
    const bool answered = AskUntilParsed(session, command, reply, [](const std::string& r) {
      return !r.empty() && (r.front() == '0' || r.front() == '1');
    });
    if (!answered && unread < 0) unread = kFirstRelay + k;
    if (answered && reply.front() == '1') word = static_cast<std::uint16_t>(word | (1u << k));
  }
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(word & 0xFF),
                                 static_cast<std::uint8_t>(word >> 8)};
  LogEvent(session, EV_INFO, "R3100", bytes);
  if (unread >= 0) {
    char message[64];
    std::snprintf(message, sizeof message, "Error read relay %d", unread);
    LogEvent(session, EV_WARNING, message, kNoText);
    return -1;
  }
  return word;
}

std::int32_t ParseT48Reply(std::string_view reply) {
  // The reply is judged as a text: it ends at its first zero byte.
  reply = reply.substr(0, reply.find('\0'));
  if (reply.size() <= 4) return -1;
  const std::size_t first = reply.find(',');
  if (first == std::string_view::npos) return -1;
  const std::size_t second = reply.find(',', first + 1);
  if (second == std::string_view::npos) return -1;
  const std::string_view field = reply.substr(second + 1);
  if (field.empty() || field.front() != '0') return -1;
  return LeadingNumber(field);
}

std::int32_t ReadT48(Session& session) {
  std::string reply;
  if (!AskUntilParsed(session, std::string("RD ") + kHostPlc.presetTimer, reply,
                      [](const std::string& r) { return ParseT48Reply(r) != -1; })) {
    LogEvent(session, EV_WARNING, "Error read T48", reply);
    return -1;
  }
  return ParseT48Reply(reply);
}

bool JudgedCrPasses(Session& session, std::uint32_t pauseMs,
                    bool (*passes)(const SessionState& state)) {
  SendJudgedCr(session);
  const int attempts = session.state.options.repeatExchanges ? kTextReadAttempts : 1;
  for (int asked = 2; asked <= attempts && !passes(session.state); ++asked) {
    if (PortVanished(session) || session.Interrupted()) break;
    session.clock.Sleep(pauseMs);
    SendJudgedCr(session);
  }
  return passes(session.state);
}

bool GreetingPassed(const SessionState& state) {
  const auto& reply = state.link.ReplyBuffer;
  return reply.size() >= 2 && (reply[0] == 'C' || reply[1] == 'C');
}

bool GreetingTest(Session& session) {
  SendCr(session);
  session.clock.Sleep(kGreetingPauseMs);
  return JudgedCrPasses(session, kGreetingPauseMs, GreetingPassed);
}

bool FinalTestPassed(const SessionState& state) {
  const auto& reply = state.link.ReplyBuffer;
  return reply.size() >= 2 && reply[0] == 'C' && reply[1] == 'C';
}

}  // namespace velunor
