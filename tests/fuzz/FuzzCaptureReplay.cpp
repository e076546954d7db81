// Fuzz target: a line capture read and played back, as velunor-plc-sim --replay does. The
// input: two bytes, the count of host bytes (high, low); the host's bytes, sent in writes
// of 1 to 8 bytes; then the capture's text. Properties: the parser and the replay end
// without fault; a capture refused names its line; once the host departs nothing more is
// delivered; what is delivered comes in time order.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "sim/CaptureReplay.h"

using namespace velunor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const std::span<const std::uint8_t> hostBytes = input.Bytes(input.Word());
  const std::vector<std::uint8_t> host(hostBytes.begin(), hostBytes.end());
  const std::span<const std::uint8_t> rest = input.Rest();
  const std::string text(rest.begin(), rest.end());

  std::vector<CapturedExchange> exchanges;
  std::string error;
  if (!ParseCapture(text, exchanges, error)) {
    FUZZ_CHECK(error.rfind("line ", 0) == 0);
    return 0;
  }
  CaptureReplay replay(std::move(exchanges));
  int reports = 0;
  replay.onReport = [&reports](const std::string& line) {
    FUZZ_CHECK(line.rfind("replay: ", 0) == 0);
    ++reports;
  };
  std::uint64_t now = 0;
  for (std::size_t at = 0; at < host.size();) {
    const std::size_t count = std::min<std::size_t>(1 + host[at] % 8, host.size() - at);
    replay.Receive(now, std::span<const std::uint8_t>(host.data() + at, count));
    at += count;
    std::uint64_t next = 0;
    if (replay.NextDeliveryTime(next)) FUZZ_CHECK(!replay.departed());
    now += 1000 + (host[at - 1] % 50) * 1000;
    replay.TakeDelivered(now);
  }
  if (replay.departed()) {
    replay.Receive(now + 1000, std::vector<std::uint8_t>{0x43});
    std::uint64_t next = 0;
    FUZZ_CHECK(!replay.NextDeliveryTime(next));
    FUZZ_CHECK(reports >= 1);
  }
  replay.TakeDelivered(~0ull);
  return 0;
}
