// Fuzz target: the receive side of PLCSession. The input sets the answer capacity, the size
// of the block sent and the clock's start, then scripts what the PLC sends and when (see
// FuzzSupport.h). Properties: the answer never passes its capacity (a guard region behind
// it stays untouched, and so do the slots behind the count returned), the bytes stored are
// bytes the PLC sent, in order, and the exchange ends within a time set by the input's size.
//
// Input: [capacity selector] [send count] [flags] [script ...]
//   capacity selector: low 2 bits 0 -> 20000; 1 -> the high 6 bits (0..63);
//                      2 -> no answer buffer at all; 3 -> 1 + 4 * the high 6 bits
//   send count: 0..250 bytes, above that a negative count
//   flags: bit 0 log to a file, bit 1 no desktop, bit 2 clock just before its 32-bit wrap

#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "TestSession.h"
#include "plc/BlockProtocol.h"

using namespace velunor;

namespace {

constexpr std::uint8_t kGuardByte = 0xA5;
constexpr std::size_t kGuardSize = 64;

FUZZ_UNTRACED bool IsSubsequence(const std::uint8_t* part, int partSize, const std::vector<std::uint8_t>& of) {
  std::size_t at = 0;
  for (int k = 0; k < partSize; ++k) {
    while (at < of.size() && of[at] != part[k]) ++at;
    if (at == of.size()) return false;
    ++at;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseMemoryTempFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const std::uint8_t capacitySelector = input.Byte();
  const std::uint8_t sendSelector = input.Byte();
  const std::uint8_t flags = input.Byte();
  std::vector<fuzz::ScriptChunk> script = fuzz::ParseScript(input);
  const std::size_t scriptBytes = fuzz::ScriptBytes(script);

  int capacity = 0;
  bool withBuffer = true;
  switch (capacitySelector & 3) {
    case 0: capacity = 20000; break;
    case 1: capacity = capacitySelector >> 2; break;
    case 2: capacity = capacitySelector >> 2; withBuffer = false; break;
    default: capacity = 1 + 4 * (capacitySelector >> 2); break;
  }
  const int sendCount = sendSelector <= 250 ? sendSelector : 250 - sendSelector;
  std::vector<std::uint8_t> send(250);
  for (std::size_t k = 0; k < send.size(); ++k) send[k] = static_cast<std::uint8_t>(k * 7 + 0x30);

  test::TestSession t;
  fuzz::FuzzDesktop desktop;
  fuzz::SessionChoice choice{.noDesktop = (flags & 2) != 0, .logToFile = (flags & 1) != 0};
  if ((flags & 4) != 0) choice.tickWrapsInMs = 700;
  fuzz::ApplySessionChoice(t, desktop, choice);

  auto port = std::make_unique<fuzz::ScriptedPort>(t.clock, std::move(script));
  fuzz::ScriptedPort& plc = *port;
  t.state().link.portHandle = std::move(port);

  std::vector<std::uint8_t> answer(withBuffer ? static_cast<std::size_t>(capacity) + kGuardSize : 0,
                                   kGuardByte);
  const std::uint64_t start = t.clock.NowMs();
  const int stored = PLCSession(t.session, &plc, send.data(), sendCount,
                                withBuffer ? answer.data() : nullptr, capacity);
  const std::uint64_t took = t.clock.NowMs() - start;

  const int usable = withBuffer ? capacity : 0;
  FUZZ_CHECK(stored >= 0);
  FUZZ_CHECK(stored <= usable);
  FUZZ_CHECK(fuzz::AllBytesAre(std::span(answer).subspan(static_cast<std::size_t>(stored)), kGuardByte));
  FUZZ_CHECK(IsSubsequence(answer.data(), stored, plc.readBytes));

  // ENQ, the packets and the turnaround are bounded by their waits; each receive pass that
  // does not end reception consumes at least one byte and lasts little more than 1000 ms.
  const std::uint64_t packets = sendCount > 64 ? (static_cast<std::uint64_t>(sendCount) + 63) / 64 : 1;
  const std::uint64_t bound = 12000 + 200 * packets + 1200 * (scriptBytes + 2);
  if (took >= bound) {
    std::fprintf(stderr, "exchange took %llu ms of virtual time, bound %llu\n",
                 static_cast<unsigned long long>(took), static_cast<unsigned long long>(bound));
  }
  FUZZ_CHECK(took < bound);
  return 0;
}
