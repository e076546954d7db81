// tests/support/PlcHarness.h
//
// A TestSession whose port opener opens a SimLink to a simulated PLC, all on the session's
// virtual clock. Set the PLC up through `peer` (its program, DM words, relays, T48, faults,
// scripted raw answers), run any core routine on `session()` (PLCOpenComport, ReadDM,
// PLCSession, DownloadProgram, a whole update), then check what the PLC and the operator
// would see: `wire` (every write, purge and break the host made, with its time), the PLC's
// memory and received blocks, the log lines, the desktop.
//
//   PlcHarness plc;
//   plc.LoadProgram(SyntheticCod{}.Build());       // loaded and started, constants run
//   plc.peer.dm[21] = 300;
//   plc.OpenPort();                                // state.link.portHandle, as the updater does
//   EXPECT_EQ(ReadDM(plc.session(), 21), 300);
//   plc.peer.AnswerWithRawPacket({0x00, 0xFF, 0x02, 0x30, 0x00, 0xCF});
//   EXPECT_EQ(plc.Exchange({0x36}), (std::vector<std::uint8_t>{0x30, 0x00}));
//   EXPECT_FALSE(plc.Logged("Header CRC Incorrect"));
//   plc.peer.ScriptTextReplies({"E1\r\n", "E1\r\n"});   // the next two text replies
//   plc.peer.faults.noRestart = true;                   // the faults of velunor-plc-sim
//
// Timing: a host write returns after its bytes' time on the wire (1.15 ms a byte, rounded
// up to the next millisecond; the link's PacedPort waits it, the SimLink itself returns at
// once), the PLC answers when the last byte has arrived, and its reply lands after its own
// time on the wire, whole on the default packet line (peer.SetLine picks another). So
// "CR\r" written at t lands "CC\r\n" at t + 9.
//
// The log option is on from the start, so every event is a line of <root>/updater.log;
// Log() parses them. Opening succeeds for any name unless RefuseOpen was called, and a
// second open while a link is open is refused as busy, as the real port is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/PlcPeer.h"
#include "sim/SimLink.h"
#include "TestSession.h"

namespace velunor::test {

struct LoggedEvent {
  char mark = ' ';           // 'E' level 0, '!' level 1, ' ' otherwise
  std::uint32_t tick = 0;    // the session clock's TickCount when logged
  std::string key;           // trailing blanks of the padding removed
  std::string text;
};

class PlcHarness {
 public:
  static constexpr const char* kPortName = "/dev/ttyUSB0";

  PlcHarness();
  ~PlcHarness();
  PlcHarness(const PlcHarness&) = delete;
  PlcHarness& operator=(const PlcHarness&) = delete;

  Session& session() { return t.session; }
  SessionState& state() { return t.session.state; }

  // Peer set-up: the COD file is loaded and the program started (its constants run).
  void LoadProgram(const std::vector<std::uint8_t>& cod);

  // Faults and scripted answers (more on `peer` itself: faults, AnswerNextBlockWith).
  void GoSilent() { peer.faults.silent = true; }
  void RefuseOpen(std::string reason) { refuseReason_ = std::move(reason); }
  void SkipAckToNextEnq() { peer.SkipAckToNextEnq(); }
  void AnswerWithRawPacket(std::vector<std::uint8_t> afterSoh) {
    peer.AnswerWithRawPacket(std::move(afterSoh));
  }
  // The first seven commands of a read-back get no answer packets; the eighth gets `answer`.
  void AnswerReadBackWith(const std::vector<std::uint8_t>& answer);

  // The host side, as the updater does it.
  void OpenPort();   // state.link.portHandle = PLCOpenComport(session(), state.link.portName)
  // One PLCSession on state.link.portHandle (opened first if needed); the answer bytes stored.
  std::vector<std::uint8_t> Exchange(const std::vector<std::uint8_t>& payload,
                                     int capacity = 20000);

  // What happened.
  std::vector<LoggedEvent> Log();                     // every event so far, in order
  bool Logged(std::string_view key);                  // an event with this key
  int Count(std::string_view key);                    // how many events with this key
  std::vector<LoggedEvent> WithKey(std::string_view key);   // trailing blanks ignored
  std::vector<std::vector<std::uint8_t>> Writes() const;        // every host write
  std::vector<std::vector<std::uint8_t>> PacketsSent() const;   // host writes beginning SOH
  std::uint64_t NowMs() const { return t.clock.NowMs(); }

  TestSession t;
  PlcPeer peer;
  WireLog wire;
  SimLink* link = nullptr;   // the open link; null while the port is closed
  // Set before the port opens: the line is a device server's over a network with this delay.
  std::optional<NetworkDelay> network;

 private:
  std::string refuseReason_;
};

}  // namespace velunor::test
