#include "core/LineCapture.h"

#include <cstdio>
#include <utility>

namespace velunor {

// Shared by the opener and the ports it made, so a port that outlives its opener still
// records its close.
class LineRecorder {
 public:
  // The clock and the sink are kept by reference and must outlive the opener and its last port,
  // since the destructor may still write.
  LineRecorder(Clock& clock, CaptureSink& sink)
      : clock_(clock), sink_(sink), start_(clock.TickCount()),
        held_(std::string(kCaptureHeader) + "\n") {}
  ~LineRecorder() { FlushReceived(); }

  // Pending received bytes are written first, so the lines keep the order in which things
  // happened. Clearing the last marker lets the same marker be recorded again after this event.
  void Event(std::string_view text) {
    FlushReceived();
    lastMarker_.clear();
    const std::string line = std::to_string(Now()) + " " + std::string(text) + "\n";
    // The first transmission releases the held lines, which go out before the transmission's own
    // line.
    if (!used_ && text.substr(0, 3) == "tx ") {
      used_ = true;
      sink_.Write(held_);
      held_.clear();
    }
    Put(line);
  }

  // A look at the line that found nothing; the same one again in the same millisecond
  // adds nothing and is left out.
  void Marker(const char* text) {
    const std::string line = std::to_string(Now()) + " " + text + "\n";
    if (received_.empty() && line == lastMarker_) return;
    FlushReceived();
    Put(line);
    lastMarker_ = line;
  }

  void Received(std::span<const std::uint8_t> bytes) {
    const std::uint32_t now = Now();
    // Bytes read within one millisecond share a line: 01 and 02 read at 40 and 03 at 41 give "40
    // rx 01 02", with 03 left pending for the next line.
    if (!received_.empty() && now != receivedAt_) FlushReceived();
    receivedAt_ = now;
    received_.insert(received_.end(), bytes.begin(), bytes.end());
    lastMarker_.clear();
  }

  void FlushReceived() {
    if (received_.empty()) return;
    // Uses the time the bytes were read, not the time of this flush.
    Put(std::to_string(receivedAt_) + " rx " + CaptureHex(received_) + "\n");
    received_.clear();
  }

 private:
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32.
  std::uint32_t Now() { return clock_.TickCount() - start_; }

  // Until the first byte is written to a line, the lines (the header, the opens of the port
  // list's probes) are held: a run that never uses the line leaves the sink untouched.
  void Put(const std::string& line) {
    if (used_) {
      sink_.Write(line);
    } else {
      held_ += line;
    }
  }

  Clock& clock_;
  CaptureSink& sink_;
  std::uint32_t start_;
  std::vector<std::uint8_t> received_;
  std::uint32_t receivedAt_ = 0;
  std::string lastMarker_;
  bool used_ = false;
  std::string held_;
};

namespace {

class CapturingPort final : public SerialPort {
 public:
  CapturingPort(std::unique_ptr<SerialPort> inner, std::shared_ptr<LineRecorder> recorder)
      : inner_(std::move(inner)), recorder_(std::move(recorder)) {}
  ~CapturingPort() override {
    // Closing the wrapped port first means the "close" line is stamped once that is done.
    inner_.reset();
    recorder_->Event("close");
  }

  void Write(std::span<const std::uint8_t> bytes) override {
    // Recorded before the bytes are sent, so a reply cannot appear ahead of its request. An empty
    // write adds no line and so does not release the held ones.
    if (!bytes.empty()) recorder_->Event("tx " + CaptureHex(bytes));
    inner_->Write(bytes);
  }
  std::size_t Read(std::span<std::uint8_t> into) override {
    const std::size_t n = inner_->Read(into);
    if (n > 0) {
      recorder_->Received(into.first(n));
    } else if (!into.empty()) {
      // A read into an empty buffer says nothing about the line, hence the check above.
      recorder_->Marker("empty");
    }
    return n;
  }
  std::size_t BytesWaiting() override {
    const std::size_t waiting = inner_->BytesWaiting();
    // Only the empty case is recorded; waiting bytes appear in the capture once Read takes them.
    if (waiting == 0) recorder_->Marker("empty");
    return waiting;
  }
  bool WaitReadable(std::uint32_t timeoutMs) override {
    const bool readable = inner_->WaitReadable(timeoutMs);
    if (!readable) recorder_->Marker("timeout");
    return readable;
  }
  void Purge(unsigned what) override {
    std::string text = "purge";
    if ((what & kPurgeReceive) != 0) text += " rx";
    if ((what & kPurgeTransmit) != 0) text += " tx";
    if ((what & kAbortTransmit) != 0) text += " abort";
    recorder_->Event(text);
    inner_->Purge(what);
  }
  void SetBreak(bool on) override {
    recorder_->Event(on ? "break on" : "break off");
    inner_->SetBreak(on);
  }
  unsigned TakeLineFaults() override { return inner_->TakeLineFaults(); }
  bool Vanished() override { return inner_->Vanished(); }

 private:
  std::unique_ptr<SerialPort> inner_;
  std::shared_ptr<LineRecorder> recorder_;
};

}  // namespace

std::string CaptureHex(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 3);
  char digits[4];
  for (const std::uint8_t byte : bytes) {
    // Two digits and the terminating zero: 0x0A becomes "0A".
    std::snprintf(digits, sizeof digits, "%02X", byte);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

CapturingPortOpener::CapturingPortOpener(PortOpener& inner, Clock& clock, CaptureSink& sink)
    : ForwardingPortOpener(inner), recorder_(std::make_shared<LineRecorder>(clock, sink)) {}

CapturingPortOpener::~CapturingPortOpener() = default;

Opened<SerialPort> CapturingPortOpener::Open(const std::string& name) {
  Opened<SerialPort> opened = inner().Open(name);
  if (!opened) {
    recorder_->Event("open-failed " + name + ": " + opened.reason());
    return opened;
  }
  recorder_->Event("open " + name);
  recorder_->Event(std::string("line ") + kCapturedLineSettings);
  return Opened<SerialPort>::Of(std::make_unique<CapturingPort>(opened.Take(), recorder_),
                                opened.result());
}

}  // namespace velunor
