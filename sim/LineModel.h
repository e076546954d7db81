// sim/LineModel.h
//
// How the PLC's bytes reach the host's program. Every byte the PLC sends ends its time on
// the wire at a moment of its own (9600 baud, 11 bits a byte, one byte after another); what
// lies between that moment and the host's read depends on the host's serial hardware:
//   packet    the whole reply (or packet) lands once its last byte is off the wire: a
//             kind line, the way a large receive buffer filled by one interrupt looks;
//   bytewise  each byte lands at its own time: a UART without a FIFO (8250, 16450), one
//             interrupt a byte;
//   fifo      a 16550 with its receive FIFO at the 14-byte trigger level: 14 bytes land
//             together when the 14th is in; fewer land 4 character times after the last
//             one came (the character time-out);
//   usb       a USB adapter: what it holds goes to the host at every tick of its 16 ms
//             latency timer, or at once when 62 bytes (one USB packet) are waiting.
// A DeliveryLine holds the bytes that are on their way, each with the moment its wire time
// ends, and tells when the next ones land and how many. Times are microseconds on the
// caller's clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

namespace velunor {

enum class LineModel { Packet, Bytewise, Fifo, Usb };

// "packet", "bytewise", "fifo", "usb".
bool ParseLineModel(std::string_view name, LineModel& model);
const char* LineModelName(LineModel model);

inline constexpr LineModel kAllLineModels[] = {LineModel::Packet, LineModel::Bytewise,
                                               LineModel::Fifo, LineModel::Usb};

// The wire time of `count` bytes at 9600 baud and 11 bits a byte, rounded up.
std::uint64_t WireMicros(std::size_t count);

class DeliveryLine {
 public:
  static constexpr std::size_t kFifoTrigger = 14;
  static constexpr std::uint64_t kFifoTimeoutMicros = 4584;   // 4 characters
  static constexpr std::uint64_t kUsbTickMicros = 16000;
  static constexpr std::size_t kUsbChunk = 62;

  explicit DeliveryLine(LineModel model = LineModel::Packet) : model_(model) {}
  LineModel model() const { return model_; }
  void SetModel(LineModel model) { model_ = model; }

  // A byte whose wire time ends at `offWireUs`; bytes of one `piece` land together in the
  // packet model.
  void Put(std::uint64_t offWireUs, std::uint8_t byte, std::uint64_t piece);

  bool NextLandingTime(std::uint64_t& atUs) const;
  std::vector<std::uint8_t> TakeLanded(std::uint64_t nowUs);   // all landed by nowUs
  bool empty() const { return onWay_.empty(); }

 private:
  struct WireByte {
    std::uint64_t atUs;
    std::uint8_t byte;
    std::uint64_t piece;
  };

  // When the first bytes on their way land, and how many of them.
  bool FirstLanding(std::uint64_t& atUs, std::size_t& count) const;

  LineModel model_;
  std::deque<WireByte> onWay_;
};

}  // namespace velunor
