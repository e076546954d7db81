#include "update/VerifyAfterWrite.h"

#include <algorithm>

#include "core/Session.h"
#include "log/Format.h"
#include "plc/ProgramReadBack.h"

namespace velunor {

namespace {

// The image's program bytes follow its frame head (30 01, the length); those of the
// read-back answer follow two leading bytes, 01 and the length, and end before its sum.
constexpr std::size_t kImageHead = 4;
constexpr std::size_t kReadBackHead = 5;
constexpr std::size_t kReadBackSum = 2;

}  // namespace

std::vector<OffsetRange> DifferingRanges(std::span<const std::uint8_t> sent,
                                         std::span<const std::uint8_t> held) {
  std::vector<OffsetRange> ranges;
  const std::size_t longest = std::max(sent.size(), held.size());
  for (std::size_t k = 0; k < longest; ++k) {
    if (k < sent.size() && k < held.size() && sent[k] == held[k]) continue;
    const int offset = static_cast<int>(k) + 1;
    if (!ranges.empty() && ranges.back().last == offset - 1) {
      ranges.back().last = offset;
    } else {
      ranges.push_back({offset, offset});
    }
  }
  return ranges;
}

std::string DifferingRangesText(const std::vector<OffsetRange>& ranges) {
  std::string text = "Verify after write: the PLC holds other bytes at";
  for (std::size_t k = 0; k < ranges.size() && k < kNamedRanges; ++k) {
    const OffsetRange& range = ranges[k];
    text += (k == 0 ? " " : ", ") + Format("0x%04X", range.first);
    if (range.last != range.first) text += Format("-0x%04X", range.last);
  }
  if (ranges.size() > kNamedRanges) {
    text += Format(" and %d more", static_cast<int>(ranges.size() - kNamedRanges));
  }
  return text;
}

WriteCheck VerifyAfterWrite(Session& session, std::string& text) {
  SessionState& state = session.state;
  const int readBacks = state.record.readBackAttempts;
  const std::int32_t errors = state.readings.errorCount;
  const std::int32_t warnings = state.readings.warningCount;
  const ReadBack read = ReadProgramBack(session, state.link.portName, kVerifyAfterStatus);
  state.record.readBackAttempts += readBacks;
  state.readings.errorCount = errors;
  state.readings.warningCount = warnings;

  const std::size_t n = state.link.readBackLength;
  if (read != ReadBack::Whole || !state.link.readBackWhole || n < kReadBackHead + kReadBackSum ||
      n > state.link.ReadBackBuffer.size() || state.image.codByteCount < 1) {
    state.record.verifyAfter = kVerifyAfterUnreadable;
    text = kVerifyAfterUnreadableText;
    return WriteCheck::Unreadable;
  }
  const std::size_t sentCount = std::min(static_cast<std::size_t>(state.image.codByteCount) - 1,
                                         state.image.ProgramImage.size() - kImageHead);
  const std::span<const std::uint8_t> sent(state.image.ProgramImage.data() + kImageHead, sentCount);
  const std::span<const std::uint8_t> held(state.link.ReadBackBuffer.data() + kReadBackHead,
                                           n - kReadBackHead - kReadBackSum);
  const std::vector<OffsetRange> ranges = DifferingRanges(sent, held);
  if (ranges.empty()) {
    state.record.verifyAfter = kVerifyAfterSame;
    text = kVerifyAfterSameText;
    return WriteCheck::Same;
  }
  state.record.verifyAfter = kVerifyAfterDiffers;
  text = DifferingRangesText(ranges);
  return WriteCheck::Differs;
}

}  // namespace velunor
