// tests/support/LineFaults.h
//
// SerialPort decorators that spoil a good line the way real lines go wrong, on the
// session's virtual clock:
//   NoisyPort      while `noise` is on, injects random bytes into what the far end sends:
//                  before each byte that arrives, with a chance of 1 in `noiseOneIn`, one
//                  byte drawn from a generator seeded with `noiseSeed` (the same seed gives
//                  the same noise every run); it can also make the line chatter on its
//                  own, a byte at a time, as a floating or wrongly wired line does;
//   UnpluggingPort behaves as the port it wraps until `unplug` is on and the clock has
//                  reached `unplugAtMs` (SimClock::NowMs), then as an unplugged USB adapter:
//                  reads yield nothing, writes go nowhere, a wait for a byte lasts its whole
//                  time-out, and the port says it has vanished, as the port layer does
//                  once a write or a wait fails with the device gone.
// Both read their LineFaults as they go, so a test can spoil a port that is already open.
// WithLineFaults wraps the open function of a PlcHarness (or any) so that every port it
// opens gets both decorators, and opening is refused once the line is unplugged.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>

#include "sim/SimClock.h"
#include "core/SerialPort.h"

namespace velunor::test {

struct LineFaults {
  bool noise = false;
  std::uint32_t noiseSeed = 1;
  int noiseOneIn = 40;
  bool unplug = false;
  std::uint64_t unplugAtMs = 0;
  // A line that chatters on its own: one random byte every `chatterEveryMs` from
  // `chatterFromMs` until `chatterUntilMs`, whatever the far end does.
  std::uint32_t chatterEveryMs = 0;
  std::uint64_t chatterFromMs = 0;
  std::uint64_t chatterUntilMs = 0;
  int chatterByte = -1;   // the byte it repeats; -1: random bytes
};

class NoisyPort final : public SerialPort {
 public:
  NoisyPort(std::unique_ptr<SerialPort> inner, SimClock& clock, const LineFaults& faults)
      : inner_(std::move(inner)), clock_(clock), faults_(faults) {}

  void Write(std::span<const std::uint8_t> bytes) override { inner_->Write(bytes); }
  std::size_t Read(std::span<std::uint8_t> into) override;
  std::size_t BytesWaiting() override;
  bool WaitReadable(std::uint32_t timeoutMs) override;
  void Purge(unsigned what) override;
  void SetBreak(bool on) override { inner_->SetBreak(on); }

  int injected = 0;   // noise bytes put on the line so far

 private:
  void Pull();   // moves what has arrived into `arrived_`, with noise
  void Seed();
  bool Chattering() const;
  std::uint64_t NextChatterMs() const;

  std::unique_ptr<SerialPort> inner_;
  SimClock& clock_;
  const LineFaults& faults_;
  std::uint64_t chattered_ = 0;   // chatter bytes due up to this time are on the line
  std::mt19937 random_;
  std::uint32_t seededWith_ = 0;
  bool seeded_ = false;
  std::deque<std::uint8_t> arrived_;
};

class UnpluggingPort final : public SerialPort {
 public:
  UnpluggingPort(std::unique_ptr<SerialPort> inner, SimClock& clock, const LineFaults& faults)
      : inner_(std::move(inner)), clock_(clock), faults_(faults) {}

  void Write(std::span<const std::uint8_t> bytes) override;
  std::size_t Read(std::span<std::uint8_t> into) override;
  std::size_t BytesWaiting() override;
  bool WaitReadable(std::uint32_t timeoutMs) override;
  void Purge(unsigned what) override;
  void SetBreak(bool on) override;
  bool Vanished() override { return Unplugged(); }   // the port layer sees the device go

 private:
  bool Unplugged() const { return faults_.unplug && clock_.NowMs() >= faults_.unplugAtMs; }

  std::unique_ptr<SerialPort> inner_;
  SimClock& clock_;
  const LineFaults& faults_;
};

using OpenFunction = std::function<std::unique_ptr<SerialPort>(const std::string&, std::string&)>;

OpenFunction WithLineFaults(OpenFunction inner, SimClock& clock, const LineFaults& faults);

}  // namespace velunor::test
