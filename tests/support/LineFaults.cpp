/*
 * Bytes from the wrapped port are drained into a queue, with noise and chatter mixed in on the
 * way, and reads, byte counts and waits are answered from that queue. A second wrapper sits
 * outside it and cuts the line off by comparing the clock with the unplug time on each call. Both
 * hold the clock and the faults by reference, as does the returned open function, so those two
 * objects must outlive them.
 */
#include "LineFaults.h"

#include <algorithm>

namespace velunor::test {

// Reseeds only when the seed differs from the one in use: repeated pulls carry the sequence on,
// and a test that changes the seed midway starts a new one.
void NoisyPort::Seed() {
  if (!seeded_ || seededWith_ != faults_.noiseSeed) {
    random_.seed(faults_.noiseSeed);
    seededWith_ = faults_.noiseSeed;
    seeded_ = true;
  }
}

bool NoisyPort::Chattering() const {
  const std::uint64_t now = clock_.NowMs();
  return faults_.chatterEveryMs > 0 && now >= faults_.chatterFromMs && now < faults_.chatterUntilMs;
}

// Chatter falls on whole multiples of the period, strictly after the later of the two times: a
// period of 50 and a start of 120 give (120 / 50 + 1) * 50 = 150. The period must not be zero, so
// callers check Chattering() first.
std::uint64_t NoisyPort::NextChatterMs() const {
  const std::uint64_t every = faults_.chatterEveryMs;
  const std::uint64_t from = std::max(chattered_, faults_.chatterFromMs);
  return (from / every + 1) * every;
}

void NoisyPort::Pull() {
  if (faults_.noise || faults_.chatterEveryMs > 0) Seed();
  if (Chattering()) {
    const std::uint64_t now = clock_.NowMs();
    while (NextChatterMs() <= now) {
      chattered_ = NextChatterMs();
      // Chatter and noise draw from the same generator, so random chatter shifts the noise that
      // follows; a fixed chatter byte draws nothing.
      const std::uint32_t byte = faults_.chatterByte >= 0 ? static_cast<std::uint32_t>(faults_.chatterByte) : random_();
      arrived_.push_back(static_cast<std::uint8_t>(byte & 0xFF));
      ++injected;
    }
  } else {
    // Quiet time counts as dealt with, or chatter switched on later would release a burst for the
    // time gone by.
    chattered_ = clock_.NowMs();
  }
  std::uint8_t buffer[256];
  for (;;) {
    const std::size_t got = inner_->Read(std::span<std::uint8_t>(buffer, sizeof buffer));
    if (got == 0) return;
    for (std::size_t k = 0; k < got; ++k) {
      const auto oneIn = static_cast<std::uint32_t>(std::max(1, faults_.noiseOneIn));
      if (faults_.noise && random_() % oneIn == 0) {
        arrived_.push_back(static_cast<std::uint8_t>(random_() & 0xFF));
        ++injected;
      }
      arrived_.push_back(buffer[k]);
    }
  }
}

std::size_t NoisyPort::Read(std::span<std::uint8_t> into) {
  Pull();
  const std::size_t count = std::min(into.size(), arrived_.size());
  std::copy_n(arrived_.begin(), count, into.begin());
  arrived_.erase(arrived_.begin(), arrived_.begin() + static_cast<long>(count));
  return count;
}

std::size_t NoisyPort::BytesWaiting() {
  Pull();
  return arrived_.size();
}

bool NoisyPort::WaitReadable(std::uint32_t timeoutMs) {
  Pull();
  if (!arrived_.empty()) return true;
  if (!Chattering()) {
    const bool ready = inner_->WaitReadable(timeoutMs);
    Pull();
    return ready || !arrived_.empty();
  }
  // The wait ends at the next chatter byte at the latest.
  const std::uint64_t end = clock_.NowMs() + timeoutMs;
  const std::uint64_t due = std::min(end, NextChatterMs());
  // Pull has already taken the chatter due by now, so the next byte lies ahead. At 1000 with a
  // time-out of 100 and chatter due at 1020, the inner port waits 20 ms.
  const bool ready = inner_->WaitReadable(static_cast<std::uint32_t>(due - clock_.NowMs()));
  if (!ready && clock_.NowMs() < due) clock_.Advance(due - clock_.NowMs());
  Pull();
  return !arrived_.empty();
}

void NoisyPort::Purge(unsigned what) {
  // Bytes already pulled have left the inner port, so its own purge would miss them.
  if ((what & kPurgeReceive) != 0) arrived_.clear();
  inner_->Purge(what);
}

void UnpluggingPort::Write(std::span<const std::uint8_t> bytes) {
  if (!Unplugged()) inner_->Write(bytes);
}

std::size_t UnpluggingPort::Read(std::span<std::uint8_t> into) {
  return Unplugged() ? 0 : inner_->Read(into);
}

std::size_t UnpluggingPort::BytesWaiting() { return Unplugged() ? 0 : inner_->BytesWaiting(); }

bool UnpluggingPort::WaitReadable(std::uint32_t timeoutMs) {
  if (Unplugged()) {
    clock_.Advance(timeoutMs);   // as the POSIX port waits out a hung-up line
    return false;
  }
  // Unplugged during the wait: the rest of it passes on a dead line.
  const std::uint64_t end = clock_.NowMs() + timeoutMs;
  if (faults_.unplug && end > faults_.unplugAtMs) {
    // The line is still live here, so the difference is above zero. At 1000 with a time-out of 500
    // and unplugging at 1200, the inner wait gets 200 ms and the other 300 pass dead; a byte
    // landing at 1200 itself is lost.
    const std::uint64_t live = faults_.unplugAtMs - clock_.NowMs();
    if (inner_->WaitReadable(static_cast<std::uint32_t>(live)) && !Unplugged()) return true;
    if (clock_.NowMs() < end) clock_.Advance(end - clock_.NowMs());
    return false;
  }
  return inner_->WaitReadable(timeoutMs);
}

void UnpluggingPort::Purge(unsigned what) {
  if (!Unplugged()) inner_->Purge(what);
}

void UnpluggingPort::SetBreak(bool on) {
  if (!Unplugged()) inner_->SetBreak(on);
}

OpenFunction WithLineFaults(OpenFunction inner, SimClock& clock, const LineFaults& faults) {
  return [inner = std::move(inner), &clock, &faults](
             const std::string& name, std::string& reason) -> std::unique_ptr<SerialPort> {
    if (faults.unplug && clock.NowMs() >= faults.unplugAtMs) {
      reason = "No such file or directory - the port is not found or unplugged";
      return nullptr;
    }
    std::unique_ptr<SerialPort> port = inner(name, reason);
    if (!port) return nullptr;
    // Noise goes on the inside, so that unplugging silences the chatter too.
    port = std::make_unique<NoisyPort>(std::move(port), clock, faults);
    return std::make_unique<UnpluggingPort>(std::move(port), clock, faults);
  };
}

}  // namespace velunor::test
