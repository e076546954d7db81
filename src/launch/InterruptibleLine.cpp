#include "launch/InterruptibleLine.h"

#include "core/ForwardingPort.h"

namespace velunor {

namespace {

class InterruptiblePort final : public ForwardingPort {
 public:
  InterruptiblePort(std::unique_ptr<SerialPort> inner, Clock& waits, const StopRequest& stop)
      : ForwardingPort(std::move(inner)), waits_(waits), stop_(stop) {}

  void Write(std::span<const std::uint8_t> bytes) override {
    if (!Cut()) inner().Write(bytes);
  }
  std::size_t Read(std::span<std::uint8_t> into) override { return Cut() ? 0 : inner().Read(into); }
  std::size_t BytesWaiting() override { return Cut() ? 0 : inner().BytesWaiting(); }
  bool WaitReadable(std::uint32_t timeoutMs) override {
    if (!Cut()) return inner().WaitReadable(timeoutMs);
    // The timeout still has to count on the clock, or a caller looping until a deadline would
    // never reach it.
    waits_.Sleep(timeoutMs);
    return false;
  }
  void Purge(unsigned what) override {
    if (!Cut()) inner().Purge(what);
  }
  void SetBreak(bool on) override {
    // Turning a break off passes even after the cut, so the line is not left held in break.
    if (!on || !Cut()) inner().SetBreak(on);
  }

 private:
  bool Cut() const { return stop_.Signal() != 0; }

  Clock& waits_;
  const StopRequest& stop_;
};

}  // namespace

void InterruptibleClock::Sleep(std::uint32_t ms) {
  if (Cut()) {
    // TickCount adds skipped_, so after a cut Sleep(500) moves the time on by 500 at once.
    skipped_ += ms;
  } else {
    inner_.Sleep(ms);
  }
}

std::unique_ptr<SerialPort> MakeInterruptible(std::unique_ptr<SerialPort> port, Clock& waits,
                                              const StopRequest& stop) {
  // A failed open stays null, and the reason given by the inner opener reaches the caller
  // unchanged.
  if (!port) return nullptr;
  return std::make_unique<InterruptiblePort>(std::move(port), waits, stop);
}

Opened<SerialPort> InterruptiblePortOpener::Open(const std::string& name) {
  if (stop_.Signal() != 0) return Opened<SerialPort>::Refused(kInterruptedOpenText);
  Opened<SerialPort> opened = inner().Open(name);
  if (!opened) return opened;
  return Opened<SerialPort>::Of(MakeInterruptible(opened.Take(), waits_, stop_), opened.result());
}

}  // namespace velunor
