/*
 * Turns the moment each byte leaves the wire into the moment the host can read it. Put files bytes
 * by time, and FirstLanding works out from the bytes queued now and the chosen model when the
 * front group lands and how large it is; NextLandingTime and TakeLanded both rest on that answer.
 * Nothing is cached, so a later Put or a change of model can move a landing time already reported.
 */
#include "sim/LineModel.h"

#include <algorithm>

namespace velunor {

bool ParseLineModel(std::string_view name, LineModel& model) {
  for (LineModel candidate : kAllLineModels) {
    if (name == LineModelName(candidate)) {
      model = candidate;
      return true;
    }
  }
  return false;
}

const char* LineModelName(LineModel model) {
  switch (model) {
    case LineModel::Packet: return "packet";
    case LineModel::Bytewise: return "bytewise";
    case LineModel::Fifo: return "fifo";
    case LineModel::Usb: return "usb";
  }
  return "?";
}

std::uint64_t WireMicros(std::size_t count) {
  // Adding 9599 before the division rounds up: 1 byte gives 1146, 6 bytes give exactly 6875. Pass
  // a running total, as summing rounded single bytes would drift (6 times 1146 is 6876).
  return (static_cast<std::uint64_t>(count) * 11'000'000u + 9599u) / 9600u;
}

void DeliveryLine::Put(std::uint64_t offWireUs, std::uint8_t byte, std::uint64_t piece) {
  // Bytes come in time order on a paced line; an unpaced sender may schedule one earlier.
  const auto at = std::upper_bound(
      onWay_.begin(), onWay_.end(), offWireUs,
      [](std::uint64_t t, const WireByte& b) { return t < b.atUs; });
  // Going in behind equal times keeps unpaced bytes, which share one moment, in sending order.
  onWay_.insert(at, WireByte{offWireUs, byte, piece});
}

bool DeliveryLine::FirstLanding(std::uint64_t& atUs, std::size_t& count) const {
  if (onWay_.empty()) return false;
  const std::size_t size = onWay_.size();
  switch (model_) {
    case LineModel::Packet: {
      const std::uint64_t piece = onWay_.front().piece;
      count = 1;
      while (count < size && onWay_[count].piece == piece) ++count;
      atUs = onWay_[count - 1].atUs;
      return true;
    }
    case LineModel::Bytewise:
      count = 1;
      atUs = onWay_.front().atUs;
      return true;
    case LineModel::Fifo:
      for (std::size_t k = 0; k < size; ++k) {
        // A pause of 4 characters after byte k - 1 hands over what the FIFO holds.
        if (k > 0 && onWay_[k].atUs > onWay_[k - 1].atUs + kFifoTimeoutMicros) {
          count = k;
          atUs = onWay_[k - 1].atUs + kFifoTimeoutMicros;
          return true;
        }
        if (k + 1 == kFifoTrigger) {
          count = kFifoTrigger;
          atUs = onWay_[k].atUs;
          return true;
        }
      }
      count = size;
      atUs = onWay_.back().atUs + kFifoTimeoutMicros;
      return true;
    case LineModel::Usb: {
      // A front byte off the wire at 1146 waits for the tick at 16000, unless 62 bytes are in
      // before that.
      const std::uint64_t tick = (onWay_.front().atUs / kUsbTickMicros + 1) * kUsbTickMicros;
      count = 0;
      while (count < size && onWay_[count].atUs <= tick) {
        ++count;
        if (count == kUsbChunk) {
          atUs = onWay_[count - 1].atUs;
          return true;
        }
      }
      atUs = tick;
      return true;
    }
  }
  return false;
}

bool DeliveryLine::NextLandingTime(std::uint64_t& atUs) const {
  std::size_t count = 0;
  return FirstLanding(atUs, count);
}

std::vector<std::uint8_t> DeliveryLine::TakeLanded(std::uint64_t nowUs) {
  std::vector<std::uint8_t> bytes;
  std::uint64_t at = 0;
  std::size_t count = 0;
  // Each removal leaves a new front group, so its landing is worked out afresh.
  while (FirstLanding(at, count) && at <= nowUs) {
    for (std::size_t k = 0; k < count; ++k) {
      bytes.push_back(onWay_.front().byte);
      onWay_.pop_front();
    }
  }
  return bytes;
}

}  // namespace velunor
