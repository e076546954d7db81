#include "plc/TextCommands.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <span>
#include <vector>

#include "core/Session.h"
#include "log/EventLog.h"
#include "plc/SerialLink.h"

namespace velunor {

namespace {

constexpr std::uint32_t kReplyWaitMs = 100;
constexpr std::size_t kControlReplyLimit = 10;
constexpr std::size_t kDmReplyLimit = 10;
constexpr std::size_t kCommandLimit = 30;
constexpr std::size_t kTextReplySize = 80;
constexpr int kDmAttemptLimit = 10;
constexpr std::uint32_t kDmAttemptPauseMs = 50;
constexpr std::uint32_t kGreetingPauseMs = 100;
constexpr int kFirstRelay = 3100;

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

}  // namespace

int SendControl(Session& session, std::string_view command, std::string_view sendKey,
                std::string_view replyKey) {
  SessionState& state = session.state;
  SerialPort* port = state.link.portHandle.get();
  PortWrite(port, AsBytes(command));
  LogEvent(session, EV_SEND, sendKey, AsBytes(command));
  WaitForByte(session, port, kReplyWaitMs);
  if (state.link.ReplyBuffer.size() < kControlReplyLimit) state.link.ReplyBuffer.resize(kReplyBufferSize);
  const std::span<std::uint8_t> reply(state.link.ReplyBuffer.data(), kControlReplyLimit);
  std::size_t count = ReadCompleteReply(session, port, reply, EndsInCrLf);
  // A reply with a damaged byte is no reply.
  if (LineDamaged(session, port)) count = 0;
  // The greeting and final tests judge this reply alone: what an earlier command left in
  // the rest of the reply's room is cleared, so a PLC that has gone silent fails them.
  std::fill(reply.begin() + static_cast<std::ptrdiff_t>(count), reply.end(), std::uint8_t{0});
  LogEvent(session, EV_RECEIVE, replyKey, std::span<const std::uint8_t>(reply.data(), count));
  return static_cast<int>(count);
}

int SendCr(Session& session) { return SendControl(session, "CR\r", "Send CR", "Read CC"); }

int SendCq(Session& session, std::string_view replyKey) {
  return SendControl(session, "CQ\r", "Send CQ", replyKey);
}

bool SendCommand(Session& session, std::string_view command, std::string& reply,
                 std::size_t size) {
  SerialPort* port = session.state.link.portHandle.get();
  reply.clear();
  std::string line(command.substr(0, kCommandLimit));
  line += '\r';
  LogEvent(session, EV_RECEIVE, "Send", AsBytes(line));
  PortWrite(port, AsBytes(line));
  WaitForByte(session, port, kReplyWaitMs);
  std::vector<std::uint8_t> received(size > 0 ? size - 1 : 0);
  std::size_t count = ReadCompleteReply(session, port, received, EndsInCrLf);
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
    PortWrite(port, AsBytes(command));
    WaitForByte(session, port, kReplyWaitMs);
    std::uint8_t reply[kDmReplyLimit];
    std::size_t count = ReadCompleteReply(session, port, reply, EndsInCrLf);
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

std::int32_t ReadRelayWord(Session& session) {
  std::uint16_t word = 0;
  int unread = -1;
  for (int k = 0; k < 16; ++k) {
    const std::string command = "RD " + std::to_string(kFirstRelay + k);
    std::string reply;
    const bool answered = SendCommand(session, command, reply, kTextReplySize) &&
                          (reply.front() == '0' || reply.front() == '1');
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
  if (!SendCommand(session, "RD T48", reply, kTextReplySize)) return -1;
  return ParseT48Reply(reply);
}

bool GreetingTest(Session& session) {
  SendCr(session);
  session.clock.Sleep(kGreetingPauseMs);
  SendCr(session);
  const auto& reply = session.state.link.ReplyBuffer;
  return reply.size() >= 2 && (reply[0] == 'C' || reply[1] == 'C');
}

bool FinalTestPassed(const SessionState& state) {
  const auto& reply = state.link.ReplyBuffer;
  return reply.size() >= 2 && reply[0] == 'C' && reply[1] == 'C';
}

}  // namespace velunor
