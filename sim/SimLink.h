// sim/SimLink.h
//
// SimLink is a SerialPort on a SimClock with a PlcPeer at the other end of the line.
// A write returns at once, as it does on a pseudo-terminal or a USB adapter with its own
// transmit buffer: the bytes are queued on the wire and reach the peer one by one after
// their time on it (9600 baud, 11 bits a byte); the PLC link itself waits for that time
// (plc/PacedPort.h). The peer's replies land in the receive queue as its line model says;
// reads take what has landed by the clock's now, and WaitReadable advances the clock to
// the next landing or by the time-out, whichever comes first. Purging the receive queue drops what has
// landed (bytes still on the wire arrive later). Everything the host does on the line can
// be recorded in a WireLog that outlives the link, so a test sees the bytes across reopens.
// When the peer's noise hands bytes over with parity marks, the link decodes them as the
// POSIX port does and reports the marked bytes as line faults.
//
// Given a NetworkDelay, the line is a device server's reached over TCP: the host's writes
// and breaks reach the PLC's line one delay later, and each landing of the PLC's bytes at
// the server (its line model's pieces: a FIFO's 14 bytes, a USB chunk, a whole reply)
// travels as one segment that reaches the host one delay later. Every segment's delay is
// varied by up to the jitter either way, from a seeded generator, and segments keep their
// order, as TCP keeps them. A purge drops only what has reached the host.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "sim/PlcPeer.h"
#include "sim/SimClock.h"
#include "core/ParityMarks.h"
#include "core/SerialPort.h"

namespace velunor {

struct NetworkDelay {
  std::uint32_t delayMs = 0;    // one way
  std::uint32_t jitterMs = 0;   // each segment up to this earlier or later
  std::uint32_t seed = 1;
};

struct WireEvent {
  enum Kind { Write, BreakOn, BreakOff, Purge };
  Kind kind = Write;
  std::uint64_t atMs = 0;          // SimClock::NowMs when the host began it
  std::vector<std::uint8_t> bytes; // written bytes
  unsigned purgeFlags = 0;
};
using WireLog = std::vector<WireEvent>;

class SimLink final : public SerialPort {
 public:
  SimLink(SimClock& clock, PlcPeer& peer, WireLog* log = nullptr,
          std::optional<NetworkDelay> network = std::nullopt);
  ~SimLink() override;

  void Write(std::span<const std::uint8_t> bytes) override;
  std::size_t Read(std::span<std::uint8_t> into) override;
  std::size_t BytesWaiting() override;
  bool WaitReadable(std::uint32_t timeoutMs) override;
  void Purge(unsigned what) override;
  void SetBreak(bool on) override;
  unsigned TakeLineFaults() override;

  std::function<void()> onClose;   // called when the link goes away

 private:
  std::uint64_t NowUs() const { return clock_.NowUs(); }
  void Land();

  // The network's side: what is on its way to the PLC's line and to the host.
  struct Segment {
    std::uint64_t atUs = 0;
    std::vector<std::uint8_t> bytes;
    bool isBreak = false;
  };
  std::uint64_t ArrivalUs(std::uint64_t sentUs, std::uint64_t& lastUs);
  void Carry(std::uint64_t nowUs);   // every arrival and landing up to nowUs, in time order
  bool NextEventUs(std::uint64_t& atUs) const;

  SimClock& clock_;
  PlcPeer& peer_;
  WireLog* log_;
  std::deque<std::uint8_t> received_;
  ParityMarkDecoder marks_;
  unsigned faults_ = 0;
  std::optional<NetworkDelay> network_;
  std::mt19937 random_;
  std::deque<Segment> toPeer_;
  std::deque<Segment> toHost_;
  std::uint64_t lastToPeerUs_ = 0;
  std::uint64_t lastToHostUs_ = 0;
};

}  // namespace velunor
