#include "app/PumpingWaits.h"

#include <algorithm>

#include "core/ForwardingPort.h"

namespace velunor {

namespace {

class PumpingPort final : public ForwardingPort {
 public:
  PumpingPort(std::unique_ptr<SerialPort> inner, Clock& clock, Pump pump)
      : ForwardingPort(std::move(inner)), clock_(clock), pump_(std::move(pump)) {}

  bool WaitReadable(std::uint32_t timeoutMs) override {
    const std::uint32_t start = clock_.TickCount();
    for (;;) {
      if (pump_) pump_();
      // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
      // 32. Time spent in the pump counts as waited.
      const std::uint32_t elapsed = clock_.TickCount() - start;
      const std::uint32_t remaining = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
      if (inner().WaitReadable(std::min(remaining, kPumpSliceMs))) return true;
      // The slice just waited covered all that remained. A timeout of 0 still pumps and polls
      // once.
      if (remaining <= kPumpSliceMs) return false;
    }
  }

 private:
  Clock& clock_;
  Pump pump_;
};

}  // namespace

void PumpingClock::Sleep(std::uint32_t ms) {
  std::uint32_t remaining = ms;
  // Sleep(45) sleeps 20, 20 and 5; Sleep(0) still pumps once.
  do {
    if (pump_) pump_();
    const std::uint32_t slice = std::min(remaining, kPumpSliceMs);
    inner_.Sleep(slice);
    remaining -= slice;
  } while (remaining > 0);
}

Opened<SerialPort> PumpingPortOpener::Open(const std::string& name) {
  Opened<SerialPort> opened = inner().Open(name);
  if (!opened) return opened;
  return Opened<SerialPort>::Of(std::make_unique<PumpingPort>(opened.Take(), clock_, pump_),
                                opened.result());
}

}  // namespace velunor
