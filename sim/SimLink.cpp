#include "sim/SimLink.h"

#include <algorithm>

namespace velunor {

SimLink::SimLink(SimClock& clock, PlcPeer& peer, WireLog* log, std::optional<NetworkDelay> network)
    : clock_(clock), peer_(peer), log_(log), network_(network),
      random_(network ? network->seed : 1u) {
  // What the PLC sent while the port was closed is lost.
  peer_.DropDelivered(NowUs());
}

SimLink::~SimLink() {
  if (onClose) onClose();
}

void SimLink::Land() {
  if (network_) {
    Carry(NowUs());
    return;
  }
  const std::vector<std::uint8_t> bytes = peer_.TakeDelivered(NowUs());
  received_.insert(received_.end(), bytes.begin(), bytes.end());
}

std::uint64_t SimLink::ArrivalUs(std::uint64_t sentUs, std::uint64_t& lastUs) {
  const std::int64_t jitterUs = static_cast<std::int64_t>(network_->jitterMs) * 1000;
  std::int64_t shift = 0;
  if (jitterUs > 0) shift = std::uniform_int_distribution<std::int64_t>(-jitterUs, jitterUs)(random_);
  const std::int64_t at = static_cast<std::int64_t>(sentUs) +
                          static_cast<std::int64_t>(network_->delayMs) * 1000 + shift;
  const std::uint64_t arrival = std::max({static_cast<std::uint64_t>(std::max<std::int64_t>(at, 0)),
                                          sentUs, lastUs});
  lastUs = arrival;
  return arrival;
}

bool SimLink::NextEventUs(std::uint64_t& atUs) const {
  bool any = peer_.NextDeliveryTime(atUs);
  for (const std::deque<Segment>* queue : {&toPeer_, &toHost_}) {
    if (queue->empty()) continue;
    if (!any || queue->front().atUs < atUs) atUs = queue->front().atUs;
    any = true;
  }
  return any;
}

void SimLink::Carry(std::uint64_t nowUs) {
  for (;;) {
    std::uint64_t landingUs = 0;
    const bool landing = peer_.NextDeliveryTime(landingUs) && landingUs <= nowUs;
    const bool arriving = !toPeer_.empty() && toPeer_.front().atUs <= nowUs;
    if (arriving && (!landing || toPeer_.front().atUs <= landingUs)) {
      const Segment segment = std::move(toPeer_.front());
      toPeer_.pop_front();
      if (segment.isBreak) {
        peer_.Break(segment.atUs);
      } else {
        peer_.Receive(segment.atUs, segment.bytes);
      }
      continue;
    }
    if (!landing) break;
    std::vector<std::uint8_t> bytes = peer_.TakeDelivered(landingUs);
    if (!bytes.empty()) toHost_.push_back({ArrivalUs(landingUs, lastToHostUs_), std::move(bytes), false});
  }
  while (!toHost_.empty() && toHost_.front().atUs <= nowUs) {
    received_.insert(received_.end(), toHost_.front().bytes.begin(), toHost_.front().bytes.end());
    toHost_.pop_front();
  }
}

void SimLink::Write(std::span<const std::uint8_t> bytes) {
  if (log_) log_->push_back({WireEvent::Write, clock_.NowMs(), {bytes.begin(), bytes.end()}, 0});
  if (network_) {
    toPeer_.push_back({ArrivalUs(NowUs(), lastToPeerUs_), {bytes.begin(), bytes.end()}, false});
    return;
  }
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
  const std::uint64_t limitUs = NowUs() + static_cast<std::uint64_t>(timeoutMs) * 1000u;
  if (network_) {
    for (;;) {
      std::uint64_t nextUs = 0;
      if (!NextEventUs(nextUs) || nextUs > limitUs) {
        clock_.AdvanceToUs(limitUs);
        Land();
        return !received_.empty();
      }
      clock_.AdvanceToUs(std::max(nextUs, NowUs()));
      Land();
      if (!received_.empty()) return true;
    }
  }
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
  if (on && network_) {
    toPeer_.push_back({ArrivalUs(NowUs(), lastToPeerUs_), {}, true});
  } else if (on) {
    peer_.Break(NowUs());
  }
}

}  // namespace velunor
