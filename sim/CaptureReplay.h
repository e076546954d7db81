// sim/CaptureReplay.h
//
// The PLC's side of a line capture (docs/capture.md), played back. The capture is split
// into exchanges: the host's bytes up to the next bytes the PLC sent, and the PLC's bytes
// up to the next host bytes. Once the host has sent all of an exchange's bytes, each of the
// PLC's chunks of it is delivered at the captured delay after the exchange's last host
// write, whatever a PLC would answer. Port operations are not replayed (the line stays up).
//
// A capture holds when the host read the bytes, not when they arrived; they arrived
// earlier, after the last moment the host looked and found nothing (a wait that timed
// out, a read or a look that found no byte). So a chunk goes out kEarlyMs before its
// captured read but not before that moment, nor before the host's last write; and a chunk
// the host read after the one before it without finding the line empty in between goes
// out together with that one. That keeps every time-out the host met, and has the bytes
// there for reads that followed each other closely.
//
// A host byte that differs from the capture ends the replay: `onReport` gets one line with
// the time, the exchange, the expected and the received bytes, and nothing is delivered any
// more. It has the delivery interface of PlcPeer, so the simulator drives either alike.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace velunor {

inline constexpr std::uint32_t kEarlyMs = 5;

struct CapturedExchange {
  std::uint32_t firstHostMs = 0;   // capture times
  std::uint32_t lastHostMs = 0;
  std::vector<std::uint8_t> host;
  struct Chunk {
    std::uint32_t afterMs = 0;     // after the exchange's last host write
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Chunk> plc;
};

// Parses a capture; false with the line and reason in `error` when it is not one.
bool ParseCapture(const std::string& text, std::vector<CapturedExchange>& exchanges,
                  std::string& error);

class CaptureReplay {
 public:
  explicit CaptureReplay(std::vector<CapturedExchange> exchanges);

  void Receive(std::uint64_t atUs, std::span<const std::uint8_t> bytes);
  bool NextDeliveryTime(std::uint64_t& atUs) const;
  std::vector<std::uint8_t> TakeDelivered(std::uint64_t nowUs);   // all due by nowUs

  bool departed() const { return departed_; }
  std::function<void(const std::string&)> onReport;

 private:
  struct Delivery {
    std::uint64_t atUs;
    std::vector<std::uint8_t> bytes;
  };
  void Schedule(std::size_t exchange, std::uint64_t fromUs);
  void Depart(std::uint64_t atUs, std::span<const std::uint8_t> rest);
  void Report(const std::string& line);

  std::vector<CapturedExchange> exchanges_;
  std::size_t current_ = 0;             // the exchange whose host bytes are awaited
  std::size_t matched_ = 0;             // of its host bytes
  bool departed_ = false;
  bool endReported_ = false;
  std::vector<Delivery> pending_;       // in time order
};

}  // namespace velunor
