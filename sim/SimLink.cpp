/*
 * Carries bytes between the host and the peer on virtual time. Writes reach the peer stamped with
 * the clock's now; its replies pass through Land into received_, the queue that Read, BytesWaiting
 * and WaitReadable share. Of these methods, WaitReadable is the one that advances the clock.
 */
#include "sim/SimLink.h"

namespace velunor {

SimLink::SimLink(SimClock& clock, PlcPeer& peer, WireLog* log)
    : clock_(clock), peer_(peer), log_(log) {
  // What the PLC sent while the port was closed is lost.
  peer_.DropDelivered(NowUs());
}

SimLink::~SimLink() {
  if (onClose) onClose();
}

void SimLink::Land() {
  const std::vector<std::uint8_t> bytes = peer_.TakeDelivered(NowUs());
  received_.insert(received_.end(), bytes.begin(), bytes.end());
}

void SimLink::Write(std::span<const std::uint8_t> bytes) {
  if (log_) log_->push_back({WireEvent::Write, clock_.NowMs(), {bytes.begin(), bytes.end()}, 0});
  peer_.Receive(NowUs(), bytes);
}

std::size_t SimLink::Read(std::span<std::uint8_t> into) {
  Land();
  const bool marked = peer_.noise().parityMarks;
  std::size_t count = 0;
  while (count < into.size() && !received_.empty()) {
    const std::uint8_t raw = received_.front();
    received_.pop_front();
    // With marks a raw byte may yield no output, so Read can return fewer bytes than BytesWaiting
    // gave, even 0.
    if (!marked) {
      into[count++] = raw;
    } else if (marks_.Step(raw, into[count], faults_)) {
      ++count;
    }
  }
  return count;
}

std::size_t SimLink::BytesWaiting() {
  Land();
  return received_.size();
}

bool SimLink::WaitReadable(std::uint32_t timeoutMs) {
  Land();
  if (!received_.empty()) return true;
  // Widened before multiplying: 5000000 ms is 5000000000 us, more than 32 bits hold.
  const std::uint64_t limitUs = NowUs() + static_cast<std::uint64_t>(timeoutMs) * 1000u;
  std::uint64_t nextUs = 0;
  if (peer_.NextDeliveryTime(nextUs) && nextUs <= limitUs) {
    clock_.AdvanceToUs(nextUs);
    Land();
    return !received_.empty();
  }
  clock_.AdvanceToUs(limitUs);
  return false;
}

void SimLink::Purge(unsigned what) {
  if (log_) log_->push_back({WireEvent::Purge, clock_.NowMs(), {}, what});
  if ((what & kPurgeReceive) != 0) {
    Land();
    received_.clear();
    // A half-read mark sequence must not join up with bytes that land after the purge.
    marks_ = ParityMarkDecoder();
  }
}

unsigned SimLink::TakeLineFaults() {
  const unsigned faults = faults_;
  faults_ = 0;
  return faults;
}

void SimLink::SetBreak(bool on) {
  if (log_) log_->push_back({on ? WireEvent::BreakOn : WireEvent::BreakOff, clock_.NowMs(), {}, 0});
  if (on) peer_.Break(NowUs());
}

}  // namespace velunor
