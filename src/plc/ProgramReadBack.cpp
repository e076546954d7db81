#include "plc/ProgramReadBack.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/PlcFamily.h"
#include "core/Session.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"
#include "plc/BlockProtocol.h"
#include "plc/SerialLink.h"

namespace velunor {

namespace {

constexpr int kAnswerCapacity = 20000;

}  // namespace

bool ReadBackAnswerWhole(std::span<const std::uint8_t> answer) {
  const std::size_t n = answer.size();
  // At least 7 bytes are needed, which also makes the length field at 3 and 4 readable.
  if (n <= static_cast<std::size_t>(kReadBackFrameBytes)) return false;
  // Two leading bytes, 01, the length field, `length` program bytes, the sum.
  const std::size_t length = static_cast<std::size_t>(answer[3] << 8 | answer[4]);
  // With a length field of 3 the answer must have 5 + 3 + 2 = 10 bytes, the sum at 8 and 9.
  if (5 + length + 2 != n) return false;
  unsigned sum = 0;
  for (std::size_t k = 5; k < n - 2; ++k) sum += answer[k];
  return (sum & 0xFFFFu) == static_cast<unsigned>(answer[n - 2] << 8 | answer[n - 1]);
}

ReadBack ReadProgramBack(Session& session, const std::string& portName, const char* status,
                         std::int32_t progressEnd) {
  SessionState& state = session.state;
  const int attempts = state.options.repeatExchanges ? 1 + kReadBackRepeats : 1;
  state.record.readBackAttempts = 0;
  ReadBack read = ReadBack::NoPort;
  ReadBackPieces pieces;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    if (attempt > 1) {
      LogEvent(session, EV_INFO, "Read-back",
               "attempt " + std::to_string(attempt) + " of " + std::to_string(attempts));
    }
    ++state.record.readBackAttempts;
    const ReadBack again = DownloadProgram(session, portName, status, progressEnd, &pieces);
    // A port that cannot be opened again leaves what the last reading brought.
    if (again == ReadBack::NoPort && attempt > 1) break;
    read = again;
    const bool clean = read == ReadBack::Whole && state.link.readBackWhole && state.readings.errorCount == 0 &&
                       state.readings.warningCount == 0;
    if (clean || read == ReadBack::NoPort) break;
    if (state.link.readBackWhole && state.link.readBackAssembled) break;
    if (PortVanished(session) || LineGivenUp(session)) break;
  }
  return read;
}

std::vector<std::uint8_t> AssembleReadBack(const ReadBackPieces& pieces) {
  std::vector<std::uint8_t> answer;
  std::size_t expected = 0;
  for (int index = 0;; ++index) {
    const auto piece = pieces.find(index);
    if (piece == pieces.end()) return {};
    answer.insert(answer.end(), piece->second.begin(), piece->second.end());
    if (expected == 0 && answer.size() >= 5) {
      expected = 5 + static_cast<std::size_t>(answer[3] << 8 | answer[4]) + 2;
    }
    if (expected != 0 && answer.size() >= expected) break;
    if (piece->second.empty()) return {};
  }
  if (!ReadBackAnswerWhole(answer)) return {};
  return answer;
}

ReadBack DownloadProgram(Session& session, const std::string& portName, const char* status,
                         std::int32_t progressEnd, ReadBackPieces* pieces) {
  SessionState& state = session.state;
  state.readings.errorCount = 0;
  state.readings.warningCount = 0;
  LogEvent(session, EV_INFO, key::kMessage, status);
  LogEvent(session, EV_INFO, key::kSetProgress, kNoText, 0);

  state.link.readBackWhole = false;
  state.link.readBackAssembled = false;
  ClosePort(session);
  state.link.portHandle = PLCOpenComport(session, portName);
  if (!state.link.portHandle) return ReadBack::NoPort;

  std::vector<std::uint8_t> answer(kAnswerCapacity, 0);
  int n = 0;
  bool sound = false;
  ExchangeDetail detail;
  // The answer to the sequence's last command is the program.
  const auto& commands = kHostPlc.readBack;
  for (std::size_t c = 0; c < commands.size(); ++c) {
    const std::span<const std::uint8_t> payload = commands[c].Payload();
    const bool last = c + 1 == commands.size();
    if (last) {
      state.report.answerMeterStart = state.report.progressPosition;
      state.report.answerMeterEnd = std::max(progressEnd, state.report.progressPosition);
    }
    n = PLCSession(session, state.link.portHandle.get(), payload.data(),
                   static_cast<int>(payload.size()), answer.data(), kAnswerCapacity, &sound,
                   &detail);
    state.report.answerMeterEnd = -1;
    if (last) break;
    // A line given up sends nothing more: the pauses between the commands are not waited,
    // and no program came.
    if (LineGivenUp(session)) {
      n = 0;
      break;
    }
    LogEvent(session, EV_INFO, kBlockResultKey,
             std::span<const std::uint8_t>(answer.data(), static_cast<std::size_t>(n)));
    if (c == 0) {
      const LineBreak& pulse = kHostPlc.readBackBreak;
      BreakPulse(session, state.link.portHandle.get(), pulse.beforeMs, pulse.heldMs, pulse.afterMs);
    } else {
      session.clock.Sleep(kHostPlc.readBackPauseMs);
    }
  }

  if (state.link.ReadBackBuffer.size() < kReadBackBufferSize) {
    state.link.ReadBackBuffer.resize(kReadBackBufferSize);
  }
  const bool whole = ReadBackAnswerWhole(std::span<const std::uint8_t>(
      answer.data(), static_cast<std::size_t>(n)));
  if (pieces != nullptr) {
    for (AnswerPacket& packet : detail.packets) pieces->emplace(packet.index, std::move(packet.data));
    if (!(whole && sound)) {
      const std::vector<std::uint8_t> assembled = AssembleReadBack(*pieces);
      if (!assembled.empty() && assembled.size() <= state.link.ReadBackBuffer.size()) {
        LogEvent(session, EV_INFO, "Read-back",
                 "whole from the sound packets of this and earlier attempts");
        std::copy(assembled.begin(), assembled.end(), state.link.ReadBackBuffer.begin());
        state.link.readBackLength = assembled.size();
        state.link.readBackWhole = true;
        state.link.readBackAssembled = true;
        return ReadBack::Whole;
      }
    }
  }
  std::copy_n(answer.begin(), n, state.link.ReadBackBuffer.begin());
  state.link.readBackLength = static_cast<std::size_t>(n);
  // The frame and the sum alone carry no program.
  if (n <= kReadBackFrameBytes + 1) return ReadBack::NothingReceived;
  state.link.readBackWhole = whole && sound;
  return whole ? ReadBack::Whole : ReadBack::Damaged;
}

std::string CodFileOfReadBack(const SessionState& state) {
  constexpr std::uint8_t kCodLeadingByte = 0x02;
  const int n = static_cast<int>(state.link.readBackLength);
  std::string bytes;
  if (n <= kReadBackFrameBytes) return bytes;
  bytes.reserve(static_cast<std::size_t>(n - kReadBackFrameBytes));
  bytes.push_back(static_cast<char>(kCodLeadingByte));
  // For n = 107 this takes bytes 5 to 104, 100 in all, and the file has 101 with its leading byte.
  // readBackWhole is not consulted here.
  for (int k = 5; k <= n - 3; ++k) bytes.push_back(static_cast<char>(state.link.ReadBackBuffer[k]));
  return bytes;
}

}  // namespace velunor
