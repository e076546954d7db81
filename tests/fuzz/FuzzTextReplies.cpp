// Fuzz target: the text reply parsers. The input picks the exchanges and the DM number, then
// scripts the PLC's replies and their timing (see FuzzSupport.h). Each result is checked
// against the rule it promises, recomputed from the bytes each command's reply actually
// gave (all its reads together), and the calls end within a bounded virtual time.
//
// Input: [which] [dm high] [dm low] [flags] [script ...]
//   which: bit 0 ReadDM, bit 1 ReadRelayWord, bit 2 ReadT48, bit 3 GreetingTest and
//          FinalTestPassed; none set runs them all, in that order
//   flags: bit 0 log to a file, bit 1 no desktop, bit 2 clock just before its 32-bit wrap,
//          bit 3 no port at all, bit 4 the DM number is INT_MIN, bit 5 INT_MAX

#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "TestSession.h"
#include "plc/TextCommands.h"

using namespace velunor;

namespace {

constexpr std::uint8_t kFill = 0x5A;

std::string_view Text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Leading decimal digits, -1 when the text does not begin with one or they pass INT32_MAX.
std::int64_t LeadingDigits(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return -1;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) return -1;
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseMemoryTempFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  std::uint8_t which = input.Byte() & 0x0F;
  int dm = static_cast<std::int16_t>(input.Word());
  const std::uint8_t flags = input.Byte();
  if ((flags & 0x10) != 0) dm = INT_MIN;
  if ((flags & 0x20) != 0) dm = INT_MAX;
  if (which == 0) which = 0x0F;
  std::vector<fuzz::ScriptChunk> script = fuzz::ParseScript(input);

  test::TestSession t;
  fuzz::FuzzDesktop desktop;
  fuzz::SessionChoice choice{.noDesktop = (flags & 2) != 0, .logToFile = (flags & 1) != 0};
  if ((flags & 4) != 0) choice.tickWrapsInMs = 300;
  fuzz::ApplySessionChoice(t, desktop, choice);
  fuzz::ScriptedPort* plc = nullptr;
  if ((flags & 8) == 0) {
    auto port = std::make_unique<fuzz::ScriptedPort>(t.clock, std::move(script));
    plc = port.get();
    t.state().link.portHandle = std::move(port);
  }
  SessionState& state = t.state();
  std::fill(state.link.ReplyBuffer.begin(), state.link.ReplyBuffer.end(), kFill);
  const std::size_t replyBufferSize = state.link.ReplyBuffer.size();

  const std::uint64_t start = t.clock.NowMs();
  // The reply each command got: every byte read after its write (a reply in pieces is
  // read in several reads).
  std::size_t readsBefore = 0;
  auto readsSince = [&]() {
    std::vector<std::vector<std::uint8_t>> reads;
    if (plc) reads.assign(plc->replies.begin() + static_cast<std::ptrdiff_t>(readsBefore), plc->replies.end());
    readsBefore = plc ? plc->replies.size() : 0;
    return reads;
  };

  if ((which & 1) != 0) {
    const std::int32_t value = ReadDM(t.session, dm);
    const auto reads = readsSince();
    FUZZ_CHECK(value >= -1);
    if (plc) {
      // What waits on the line is drained before each read, so the reads hold more than the
      // replies; the value is one a reply gave, or -1.
      FUZZ_CHECK(value <= 0xFFFF);
      FUZZ_CHECK(reads.size() >= 2 || value == -1);
    } else {
      FUZZ_CHECK(value == -1);
    }
  }

  if ((which & 2) != 0) {
    const std::int32_t word = ReadRelayWord(t.session);
    const auto reads = readsSince();
    if (plc) {
      // Sixteen reads at least (the line drained before each, a late relay read again).
      FUZZ_CHECK(reads.size() >= 16 || word == -1);
      FUZZ_CHECK(word >= -1 && word <= 0xFFFF);
      if (reads.size() == 16) {
        std::int32_t expected = 0;
        for (int k = 0; k < 16; ++k) {
          const bool answered = !reads[k].empty() && (reads[k][0] == '0' || reads[k][0] == '1');
          if (!answered) expected = -1;
          if (expected >= 0 && reads[k][0] == '1') expected |= 1 << k;
        }
        FUZZ_CHECK(word == expected);
      }
    } else {
      FUZZ_CHECK(word == -1);
    }
  }

  if ((which & 4) != 0) {
    const std::int32_t preset = ReadT48(t.session);
    const auto reads = readsSince();
    FUZZ_CHECK(preset >= -1);
    if (preset >= 0) {
      // A preset comes from the field behind the second comma, which begins with '0', of
      // the last reply read.
      FUZZ_CHECK(!reads.empty());
      const std::string_view reply = Text(reads.back());
      const std::size_t first = reply.find(',');
      FUZZ_CHECK(first != std::string_view::npos);
      const std::size_t second = reply.find(',', first + 1);
      FUZZ_CHECK(second != std::string_view::npos);
      const std::string_view field = reply.substr(second + 1);
      FUZZ_CHECK(!field.empty() && field[0] == '0');
      FUZZ_CHECK(LeadingDigits(field) == preset);
    }
  }

  if ((which & 8) != 0) {
    const bool greeted = GreetingTest(t.session);
    const auto reads = readsSince();
    // Each control read fills at most the first ten bytes of ReplyBuffer.
    FUZZ_CHECK(state.link.ReplyBuffer.size() == replyBufferSize);
    FUZZ_CHECK(fuzz::AllBytesAre(std::span(state.link.ReplyBuffer).subspan(10), kFill));
    if (plc && reads.size() == 2 && reads.back().size() <= 10) {
      // ReplyBuffer's ten bytes hold the second reply alone, the rest cleared.
      std::vector<std::uint8_t> expected(10, 0);
      std::copy(reads.back().begin(), reads.back().end(), expected.begin());
      FUZZ_CHECK(std::equal(expected.begin(), expected.end(), state.link.ReplyBuffer.begin()));
    }
    FUZZ_CHECK(greeted == (state.link.ReplyBuffer[0] == 'C' || state.link.ReplyBuffer[1] == 'C'));
    FUZZ_CHECK(FinalTestPassed(state) ==
               (state.link.ReplyBuffer[0] == 'C' && state.link.ReplyBuffer[1] == 'C'));
  }

  // Bounded whatever the replies: at most ten DM reads, sixteen relay reads and one more for
  // each late one, and three more exchanges; before each the line may take up to
  // kLateReplyLimitMs to fall quiet and a late reply as long again, then the reply itself
  // (its wait, its pieces and a last quiet gap) and a pause.
  const std::uint64_t took = t.clock.NowMs() - start;
  FUZZ_CHECK(took < (10 + 32 + 3) * (2 * kLateReplyLimitMs + 290) + 500);
  return 0;
}
