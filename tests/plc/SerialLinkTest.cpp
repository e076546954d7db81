// Opening the port, waiting for a byte, the break pulse and the invalid handle.
#include <gtest/gtest.h>

#include "PlcHarness.h"
#include "core/ControlIds.h"
#include "plc/SerialLink.h"

namespace velunor::test {
namespace {

// The opener here leaves its reason string untouched, so the log holds two lines: the name, then
// the outcome. The returned pointer is the caller's to keep.
TEST(PLCOpenComport, OpensThePortItIsGivenAndLogsIt) {
  PlcHarness plc;
  const std::string portName = "\\\\.\\COM12";   // opened as written, no change to the text
  std::string opened;
  plc.t.ports.open = [&](const std::string& name, std::string&) -> std::unique_ptr<SerialPort> {
    opened = name;
    return std::make_unique<SimLink>(plc.t.clock, plc.peer);
  };
  auto port = PLCOpenComport(plc.session(), portName);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(opened, "\\\\.\\COM12");
  const auto log = plc.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].key, "COM port");
  EXPECT_EQ(log[0].text, "\\\\.\\COM12");
  EXPECT_EQ(log[1].key, "Open COM port");
  EXPECT_EQ(log[1].text, "COM port opened successfully");
  EXPECT_EQ(plc.state().readings.errorCount, 0);
}

// One refusal gives two lines but counts as one error: the opener's reason carries the blank mark,
// and the 'E' line after it is the one counted. The status line shows that second line as key, " -
// " and text.
TEST(PLCOpenComport, RefusedOpenLogsTheReasonThenCannotOpen) {
  PlcHarness plc;
  plc.RefuseOpen("Permission denied - add the user to the dialout group and log in again");
  EXPECT_EQ(PLCOpenComport(plc.session(), PlcHarness::kPortName), nullptr);
  const auto log = plc.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].mark, ' ');
  EXPECT_EQ(log[1].key, "Open COM port error");
  EXPECT_EQ(log[1].text, "Permission denied - add the user to the dialout group and log in again");
  EXPECT_EQ(log[2].mark, 'E');
  EXPECT_EQ(log[2].key, "PLCOpenComport");
  EXPECT_EQ(log[2].text, "Cannot Open /dev/ttyUSB0!");
  EXPECT_EQ(plc.state().readings.errorCount, 1);
  EXPECT_EQ(plc.t.desktop.Text(ctl::kStatusLine), "PLCOpenComport - Cannot Open /dev/ttyUSB0!");
}

// Whether the open succeeded is judged by the pointer, not by the reason: a filled reason beside a
// usable port is logged as a setting and leaves the error count at 0.
TEST(PLCOpenComport, AToleratedRefusalOfTheOpenerIsLoggedAndThePortUsed) {
  PlcHarness plc;
  plc.t.ports.open = [&](const std::string&, std::string& reason) -> std::unique_ptr<SerialPort> {
    reason = "Even parity refused (The parameter is incorrect.); the line stays 8N1";
    return std::make_unique<SimLink>(plc.t.clock, plc.peer);
  };
  ASSERT_NE(PLCOpenComport(plc.session(), PlcHarness::kPortName), nullptr);
  const auto log = plc.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].mark, ' ');
  EXPECT_EQ(log[1].key, "COM port setting");
  EXPECT_EQ(log[1].text, "Even parity refused (The parameter is incorrect.); the line stays 8N1");
  EXPECT_EQ(log[2].text, "COM port opened successfully");
  EXPECT_EQ(plc.state().readings.errorCount, 0);
}

TEST(PLCOpenComport, SecondOpenOfAnOpenPortIsRefused) {
  PlcHarness plc;
  plc.OpenPort();
  ASSERT_TRUE(plc.state().link.portHandle);
  EXPECT_EQ(PLCOpenComport(plc.session(), PlcHarness::kPortName), nullptr);
  EXPECT_TRUE(plc.Logged("Open COM port error"));
  // Closing empties the session's handle, and the same name can then be opened again. Without this
  // step the last open would be refused like the one before it.
  ClosePort(plc.session());
  EXPECT_FALSE(plc.state().link.portHandle);
  EXPECT_NE(PLCOpenComport(plc.session(), PlcHarness::kPortName), nullptr);
}

TEST(WaitForByte, ByteAlreadyWaitingReturnsAtOnceWithoutALogLine) {
  PlcHarness plc;
  plc.OpenPort();
  const std::uint8_t cr[] = {'C', 'R', '\r'};
  plc.link->Write(cr);
  // The command and its reply need about 8 ms on the wire, so 20 ms leaves the bytes waiting
  // before the clock is sampled.
  plc.t.clock.Advance(20);   // the reply has landed
  const auto before = plc.NowMs();
  const int lines = static_cast<int>(plc.Log().size());
  EXPECT_TRUE(WaitForByte(plc.session(), plc.link, 1000));
  EXPECT_EQ(plc.NowMs(), before);
  EXPECT_EQ(static_cast<int>(plc.Log().size()), lines);
}

// The wait ends on arrival, well before its 100 ms. The first byte alone would be through about
// 4.6 ms after the write began; the expected 8 shows that the simulated link hands over the four
// reply bytes together.
TEST(WaitForByte, ReturnsWhenTheFirstByteLands) {
  PlcHarness plc;
  plc.OpenPort();
  const std::uint8_t cr[] = {'C', 'R', '\r'};
  PortWrite(plc.state().link.portHandle.get(), cr);   // 3 bytes on the wire: 3.4 ms, so 4 ms
  EXPECT_EQ(plc.NowMs(), 4u);
  EXPECT_TRUE(WaitForByte(plc.session(), plc.link, 100));
  EXPECT_EQ(plc.NowMs(), 8u);   // "CC\r\n" ends 3.4 + 4.6 ms after the write began
  EXPECT_FALSE(plc.Logged("WaitForByte()"));
}

TEST(WaitForByte, TimeOutLogsOnceAndLeavesALateByteForTheNextRead) {
  PlcHarness plc;
  plc.OpenPort();
  // The PLC takes a command 80 ms from now; its "CC\r\n" lands 4.6 ms later.
  const std::uint8_t cr[] = {'C', 'R', '\r'};
  // Receive takes microseconds, hence the factor 1000. The command comes after the 50 ms wait has
  // ended, and the 40 ms added later bring the clock to +90, when the reply is in.
  plc.peer.Receive((plc.NowMs() + 80) * 1000, cr);
  const auto start = plc.NowMs();
  EXPECT_FALSE(WaitForByte(plc.session(), plc.link, 50));
  EXPECT_EQ(plc.NowMs(), start + 50);
  const auto waits = plc.WithKey("WaitForByte()");
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0].text, "TIMEOUT");
  EXPECT_EQ(waits[0].mark, ' ');
  // A time-out is an ordinary log line with a blank mark, so it must not raise the warning count.
  EXPECT_EQ(plc.state().readings.warningCount, 0);
  plc.t.clock.Advance(40);
  std::uint8_t reply[10];
  EXPECT_EQ(PortRead(plc.link, reply), 4u);
}

// At the exact limit the time-out wins over the arrival. The start is 50000 - 3438 - 4584 = 41978
// microseconds from now; the two wire times are 3 and 4 bytes of 11 bits at 9600 baud, rounded up.
TEST(WaitForByte, AByteLandingAsTheTimeRunsOutIsLeftForTheRead) {
  PlcHarness plc;
  plc.OpenPort();
  const std::uint8_t cr[] = {'C', 'R', '\r'};
  // Handed over 3.4 ms before the PLC has it; "CC\r\n" lands 4.6 ms later, at exactly +50.
  plc.peer.Receive(plc.NowMs() * 1000 + 50000 - 3438 - 4584, cr);
  const auto start = plc.NowMs();
  EXPECT_FALSE(WaitForByte(plc.session(), plc.link, 50));
  EXPECT_EQ(plc.NowMs(), start + 50);
  std::uint8_t reply[10];
  EXPECT_EQ(PortRead(plc.link, reply), 4u);
}

// A null handle must not shorten the wait, so the pauses of a sequence stay the same without a
// port. The time-out is logged once here too.
TEST(WaitForByte, InvalidHandleWaitsTheFullTimeOut) {
  PlcHarness plc;
  EXPECT_FALSE(WaitForByte(plc.session(), nullptr, 3000));
  EXPECT_EQ(plc.NowMs(), 3000u);
  EXPECT_EQ(plc.Count("WaitForByte()"), 1);
}

TEST(WaitForByte, TickCounterWrapDoesNotChangeTheWait) {
  // The 32-bit tick counter starts 21 ms before it wraps, while NowMs counts from 0. A deadline of
  // start + 100 would wrap to 79, and a plain "tick < deadline" would end the wait at once;
  // elapsed time taken as an unsigned difference stays right.
  SimClock clock(0xFFFFFFFFu - 20);
  MemorySettingsStore settings;
  FunctionPortOpener ports;
  NativeFileStore files;
  Session session(clock, settings, ports, files, Platform{});
  PlcPeer peer;
  SimLink link(clock, peer);
  EXPECT_FALSE(WaitForByte(session, &link, 100));
  EXPECT_EQ(clock.NowMs(), 100u);
  // This wait starts after the wrap and takes the path without a port, so the total is 100 + 1000.
  EXPECT_FALSE(WaitForByte(session, nullptr, 1000));
  EXPECT_EQ(clock.NowMs(), 1100u);
}

TEST(BreakPulse, PausesAroundTheBreak) {
  PlcHarness plc;
  plc.OpenPort();
  const auto start = plc.NowMs();
  // The three times are the pause before the break, its length and the pause after it: on at +200,
  // off at +700, return at +1200.
  BreakPulse(plc.session(), plc.link, 200, 500, 500);
  EXPECT_EQ(plc.NowMs(), start + 1200);
  ASSERT_EQ(plc.wire.size(), 2u);
  EXPECT_EQ(plc.wire[0].kind, WireEvent::BreakOn);
  EXPECT_EQ(plc.wire[0].atMs, start + 200);
  EXPECT_EQ(plc.wire[1].kind, WireEvent::BreakOff);
  EXPECT_EQ(plc.wire[1].atMs, start + 700);
  EXPECT_EQ(plc.peer.breaks, 1);
}

// Writing, reading and purging without a port do nothing and take no time. The break pulse still
// spends its 0 + 500 + 0 ms, though no break reaches the wire.
TEST(InvalidHandle, EveryOperationIsANoOp) {
  PlcHarness plc;
  const std::uint8_t bytes[] = {0x05};
  PortWrite(nullptr, bytes);
  std::uint8_t into[4];
  EXPECT_EQ(PortRead(nullptr, into), 0u);
  PortPurge(nullptr, kPurgeReceive | kPurgeTransmit | kAbortTransmit);
  BreakPulse(plc.session(), nullptr, 0, 500, 0);
  EXPECT_EQ(plc.NowMs(), 500u);
  EXPECT_TRUE(plc.wire.empty());
}

// PortRead does not wait for data; a caller that expects a reply has to call WaitForByte first.
TEST(PortRead, NothingArrivedReadsZeroAtOnce) {
  PlcHarness plc;
  plc.OpenPort();
  std::uint8_t into[10];
  const auto start = plc.NowMs();
  EXPECT_EQ(PortRead(plc.link, into), 0u);
  EXPECT_EQ(plc.NowMs(), start);
}

}  // namespace
}  // namespace velunor::test
