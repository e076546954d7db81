// The replay of a capture: exchanges as the capture splits them, answers at the captured
// delay after the host's last byte of each exchange, and the first departure reported once
// with its exchange and bytes, after which nothing more is answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/CaptureReplay.h"

namespace velunor {
namespace {

// A greeting and a DM read, with a purge and a break between; the DM's answer came after
// a wait that timed out.
const char* const kCapture =
    "# velunor line capture 1\n"
    "0 open /dev/ttyUSB0\n"
    "0 line 9600 8E1 raw\n"
    "0 tx 43 51 0D\n"
    "9 rx 43 46\n"
    "10 rx 0D 0A\n"
    "100 purge rx tx\n"
    "101 break on\n"
    "350 break off\n"
    "400 tx 52 44\n"
    "401 tx 20 31 0D\n"
    "410 timeout\n"
    "415 rx 30 30 30 31 32 0D 0A\n"
    "500 close\n";

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

CaptureReplay Replay(std::vector<std::string>& reports) {
  std::vector<CapturedExchange> exchanges;
  std::string error;
  EXPECT_TRUE(ParseCapture(kCapture, exchanges, error)) << error;
  CaptureReplay replay(std::move(exchanges));
  replay.onReport = [&reports](const std::string& line) { reports.push_back(line); };
  return replay;
}

TEST(CaptureReplay, ExchangesOfACapture) {
  std::vector<CapturedExchange> exchanges;
  std::string error;
  ASSERT_TRUE(ParseCapture(kCapture, exchanges, error));
  ASSERT_EQ(exchanges.size(), 2u);
  EXPECT_EQ(exchanges[0].host, Bytes("CQ\r"));
  ASSERT_EQ(exchanges[0].plc.size(), 2u);
  EXPECT_EQ(exchanges[0].plc[0].afterMs, 4u);    // before its read, after the write
  EXPECT_EQ(exchanges[0].plc[1].afterMs, 4u);    // read next without a look between: together
  EXPECT_EQ(exchanges[1].host, Bytes("RD 1\r"));
  EXPECT_EQ(exchanges[1].lastHostMs, 401u);
  EXPECT_EQ(exchanges[1].plc[0].afterMs, 10u);   // not before the time-out at 410
  EXPECT_FALSE(ParseCapture("0 tx 4G\n", exchanges, error));
  EXPECT_EQ(error, "line 1: bad byte");
}

TEST(CaptureReplay, AnswersAtTheCapturedDelays) {
  std::vector<std::string> reports;
  CaptureReplay replay = Replay(reports);
  std::uint64_t next = 0;
  EXPECT_FALSE(replay.NextDeliveryTime(next));
  replay.Receive(1'000'000, Bytes("CQ"));
  EXPECT_FALSE(replay.NextDeliveryTime(next));   // the exchange is not complete
  replay.Receive(1'002'000, Bytes("\r"));
  ASSERT_TRUE(replay.NextDeliveryTime(next));
  EXPECT_EQ(next, 1'006'000u);
  EXPECT_TRUE(replay.TakeDelivered(1'005'999).empty());
  EXPECT_EQ(replay.TakeDelivered(1'006'000), Bytes("CF\r\n"));
  replay.Receive(2'000'000, Bytes("RD 1\r"));
  EXPECT_TRUE(replay.TakeDelivered(2'009'999).empty());
  EXPECT_EQ(replay.TakeDelivered(2'010'000), Bytes("00012\r\n"));
  EXPECT_EQ(reports, std::vector<std::string>{"replay: end of capture after 2 exchanges"});
}

TEST(CaptureReplay, TheFirstDepartureIsReportedAndEndsTheAnswers) {
  struct DepartureCase {
    const char* name;
    std::vector<std::string> hostWrites;
    std::string report;
  };
  const DepartureCase cases[] = {
      {"another DM",
       {"CQ\r", "RD 2\r"},
       "replay: departure at 2 ms (capture 400 ms), exchange 2, byte 4: expected 52 44 20 31 0D, "
       "received 52 44 20 32 0D"},
      {"more than the capture", {"CQ\r", "RD 1\r", "CR\r"},
       "replay: departure at 3 ms, after the last of 2 exchanges: expected nothing, received 43 52 0D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> reports;
    CaptureReplay replay = Replay(reports);
    std::uint64_t at = 1000;
    for (const auto& write : c.hostWrites) {
      replay.Receive(at, Bytes(write));
      at += 1000;
    }
    replay.TakeDelivered(at);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), c.report);
    EXPECT_TRUE(replay.departed());
    replay.Receive(at + 1000, Bytes("RD 1\r"));
    std::uint64_t next = 0;
    EXPECT_FALSE(replay.NextDeliveryTime(next));
  }
}

// Events that carry no byte (as a hand-edited or cut capture may hold) are no exchange:
// the host's second byte is a departure after the one exchange, not a read past an empty one.
TEST(CaptureReplay, EventsWithoutBytesAreNoExchange) {
  std::vector<CapturedExchange> exchanges;
  std::string error;
  ASSERT_TRUE(ParseCapture("# velunor line capture 1\n2 tx 0A\n2 rx\n3 tx\n", exchanges, error))
      << error;
  ASSERT_EQ(exchanges.size(), 1u);
  std::vector<std::string> reports;
  CaptureReplay replay(std::move(exchanges));
  replay.onReport = [&reports](const std::string& line) { reports.push_back(line); };
  replay.Receive(1000, std::vector<std::uint8_t>{0x0A, 0x0A});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            "replay: departure at 1 ms, after the last of 1 exchanges: expected nothing, received 0A");
}

// An exchange whose host part is empty (the PLC spoke twice in a row across an exchange the
// parser opened) is passed at once when the host finishes the one before.
TEST(CaptureReplay, AnExchangeWithoutHostBytesIsPassedAtOnce) {
  std::vector<CapturedExchange> exchanges(2);
  exchanges[0].host = {0x0A};
  exchanges[1].plc.push_back({0, {0x06}});
  CaptureReplay replay(std::move(exchanges));
  replay.Receive(1000, std::vector<std::uint8_t>{0x0A});
  EXPECT_EQ(replay.TakeDelivered(1000), std::vector<std::uint8_t>{0x06});
  EXPECT_FALSE(replay.departed());
}

}  // namespace
}  // namespace velunor
