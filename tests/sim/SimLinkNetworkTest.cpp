// The simulated line across a network: a reply comes two delays later than on the local
// line (a USB adapter's timer aside), in the order it was sent whatever the jitter, and the same seed gives the same
// arrival times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/PlcPeer.h"
#include "sim/SimClock.h"
#include "sim/SimLink.h"

namespace velunor {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Arrival {
  std::uint64_t atUs;
  Bytes bytes;
  bool operator==(const Arrival&) const = default;
};

// Sends "CR\r" and collects every piece of the reply as it lands, with its time.
std::vector<Arrival> ReplyPieces(LineModel line, std::optional<NetworkDelay> network) {
  SimClock clock;
  PlcPeer peer(true, line);
  SimLink link(clock, peer, nullptr, network);
  const std::string command = "CR\r";
  link.Write(Bytes(command.begin(), command.end()));
  std::vector<Arrival> pieces;
  std::size_t total = 0;
  while (total < 4 && link.WaitReadable(1000)) {
    std::uint8_t into[16];
    const std::size_t n = link.Read(into);
    pieces.push_back({clock.NowUs(), Bytes(into, into + n)});
    total += n;
  }
  return pieces;
}

Bytes Joined(const std::vector<Arrival>& pieces) {
  Bytes all;
  for (const Arrival& piece : pieces) all.insert(all.end(), piece.bytes.begin(), piece.bytes.end());
  return all;
}

TEST(SimLinkNetwork, TheReplyComesTwoDelaysLaterInOrder) {
  const Bytes reply = {'C', 'C', '\r', '\n'};
  for (LineModel line : kAllLineModels) {
    SCOPED_TRACE(LineModelName(line));
    const std::vector<Arrival> local = ReplyPieces(line, std::nullopt);
    const std::vector<Arrival> delayed = ReplyPieces(line, NetworkDelay{50, 0, 1});
    ASSERT_FALSE(local.empty());
    ASSERT_EQ(delayed.size(), local.size());
    // A USB adapter's chunks keep to its own timer, so they may land up to a tick sooner.
    const std::uint64_t slackUs = line == LineModel::Usb ? DeliveryLine::kUsbTickMicros : 0;
    for (std::size_t k = 0; k < local.size(); ++k) {
      EXPECT_LE(delayed[k].atUs, local[k].atUs + 100000);
      EXPECT_GE(delayed[k].atUs + slackUs, local[k].atUs + 100000);
      EXPECT_EQ(delayed[k].bytes, local[k].bytes);
    }
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      const std::vector<Arrival> jittered = ReplyPieces(line, NetworkDelay{20, 10, seed});
      EXPECT_EQ(Joined(jittered), reply);
      EXPECT_EQ(jittered, ReplyPieces(line, NetworkDelay{20, 10, seed}));
      // Each way 10 to 30 ms.
      EXPECT_GE(jittered.front().atUs, local.front().atUs + 20000);
      EXPECT_LE(jittered.back().atUs, local.back().atUs + 60000);
    }
  }
}

}  // namespace
}  // namespace velunor
