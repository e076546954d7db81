// The PLC link on lines of every kind: host writes keep the wire's pace whatever the port's
// own write does, and replies that come in pieces are read once whole.
#include <gtest/gtest.h>

#include "sim/LineModel.h"
#include "PlcHarness.h"
#include "core/ForwardingPort.h"
#include "plc/BlockProtocol.h"
#include "plc/PacedPort.h"
#include "plc/SerialLink.h"
#include "plc/TextCommands.h"

namespace velunor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The simulated line returns from a write at once, as a pseudo-terminal or a USB adapter
// does; every write must still begin only once the one before it is off the wire.
TEST(HostWrites, NeverOutrunTheWire) {
  PlcHarness plc;
  plc.OpenPort();
  EXPECT_TRUE(GreetingTest(plc.session()));
  const Bytes block(2000, 0x55);   // 32 packets of 69 bytes, 80 ms each on the wire
  plc.Exchange(block);
  ASSERT_GT(plc.wire.size(), 40u);
  std::uint64_t freeAtUs = 0;
  for (const WireEvent& event : plc.wire) {
    if (event.kind != WireEvent::Write) continue;
    EXPECT_GE(event.atMs * 1000, freeAtUs) << "a write of " << event.bytes.size() << " bytes";
    freeAtUs = event.atMs * 1000 + WireMicros(event.bytes.size());
  }
  EXPECT_EQ(plc.peer.blocksReceived.back(), block);
  EXPECT_EQ(plc.Count("PLCSession"), 1);   // its payload line, and no missing ACK
}

// A port whose write waits for the wire itself, as tcdrain on a real UART does.
class DrainingPort final : public ForwardingPort {
 public:
  DrainingPort(std::unique_ptr<SerialPort> inner, Clock& clock)
      : ForwardingPort(std::move(inner)), clock_(clock) {}
  void Write(std::span<const std::uint8_t> bytes) override {
    ForwardingPort::Write(bytes);
    clock_.Sleep(WireTimeMs(bytes.size()));
  }

 private:
  Clock& clock_;
};

TEST(HostWrites, AWriteThatDrainedIsNotWaitedAgain) {
  struct Case { const char* name; bool draining; };
  for (const Case& c : {Case{"returns at once", false}, Case{"drains", true}}) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    if (c.draining) {
      auto open = plc.t.ports.open;
      plc.t.ports.open = [&plc, open](const std::string& name, std::string& reason)
          -> std::unique_ptr<SerialPort> {
        auto port = open(name, reason);
        if (!port) return port;
        return std::make_unique<DrainingPort>(std::move(port), plc.t.clock);
      };
    }
    plc.OpenPort();
    const Bytes packet(69, 0x00);
    const auto start = plc.NowMs();
    PortWrite(plc.state().link.portHandle.get(), packet);
    EXPECT_EQ(plc.NowMs() - start, 80u);   // 69 bytes of 11 bits at 9600 baud: 79.1 ms
  }
}

TEST(WireTimeMs, ElevenBitsAByteAt9600BaudRoundedUp) {
  EXPECT_EQ(WireTimeMs(0), 0u);
  EXPECT_EQ(WireTimeMs(1), 2u);
  EXPECT_EQ(WireTimeMs(3), 4u);
  EXPECT_EQ(WireTimeMs(69), 80u);
  EXPECT_EQ(WireTimeMs(19999), 22916u);
}

// Every text reply is read whole on every line: no DM read is split across two reads, the
// greeting sees "CC" whole, T48's fifteen bytes arrive in one piece.
TEST(TextReplies, ReadWholeOnEveryLine) {
  for (LineModel line : kAllLineModels) {
    SCOPED_TRACE(LineModelName(line));
    PlcHarness plc;
    plc.peer.SetLine(line);
    plc.peer.dm[21] = 300;
    plc.peer.t48Preset = 45;
    plc.OpenPort();
    EXPECT_EQ(SendControl(plc.session(), "CR\r", "Send CR", "Read CC"), 4);
    EXPECT_EQ(ReadDM(plc.session(), 21), 300);
    EXPECT_EQ(plc.Count("RD DM21"), 2);   // two agreeing answers, none in pieces
    EXPECT_EQ(ReadT48(plc.session()), 45);
    EXPECT_EQ(plc.WithKey("Receive").back().text.substr(0, 45),
              "30 2C 30 30 30 34 35 2C 30 30 30 34 35 0D 0A ");
    EXPECT_FALSE(plc.Logged("WaitForByte()"));
  }
}

TEST(TextReplies, WithoutLineEndEndsOneQuietGapAfterItsLastByte) {
  PlcHarness plc;
  plc.peer.SetLine(LineModel::Bytewise);
  plc.peer.ScriptTextReplies({"E1"});
  plc.OpenPort();
  std::string reply;
  EXPECT_TRUE(SendCommand(plc.session(), "RD 1", reply, 80));
  EXPECT_EQ(reply, "E1");
  // "RD 1\r" is the PLC's 5.7 ms after the write began; "E" lands at 6.9 ms, "1" at 8.0;
  // then 20 quiet milliseconds end the reply.
  const std::uint32_t sent = plc.WithKey("Send").back().tick;
  EXPECT_EQ(plc.WithKey("Receive").back().tick, sent + 8 + kQuietGapMs);
}

TEST(TextReplies, ThatArrivedWholeAreReadAtOnce) {
  PlcHarness plc;   // the packet line: each reply lands whole
  plc.OpenPort();
  std::string reply;
  EXPECT_TRUE(SendCommand(plc.session(), "RD 3100", reply, 80));
  EXPECT_EQ(reply, "0\r\n");
  // "RD 3100\r" 9.2 ms, "0\r\n" 3.4 ms: the reply is read when it lands, at 12.6 ms.
  const std::uint32_t sent = plc.WithKey("Send").back().tick;
  EXPECT_EQ(plc.WithKey("Receive").back().tick, sent + 12);
}

TEST(PacketHeader, InPiecesOnEveryLineIsAwaitedWhole) {
  for (LineModel line : kAllLineModels) {
    SCOPED_TRACE(LineModelName(line));
    PlcHarness plc;
    plc.peer.SetLine(line);
    plc.peer.faults.split = 2;
    EXPECT_EQ(plc.Exchange({0x36}), (Bytes{0x36, 0x00}));
    EXPECT_FALSE(plc.Logged("Header CRC Incorrect"));
    EXPECT_EQ(plc.Count("PLCSession"), 1);   // its payload line, no warning
  }
}

}  // namespace
}  // namespace velunor::test
