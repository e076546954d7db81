// src/core/LineCapture.h
//
// Capture of the line: a PortOpener and SerialPort pair that forward to the real ones and
// record, one event a line, everything that passes: each open with its name (and the line
// settings it applies), the bytes written and the bytes read, purges, break on and off,
// close; and the moments the updater looked and found nothing (a read or a look at the
// bytes waiting that found none, a wait that timed out), which tell a replay that the
// PLC's next bytes came later. Each line starts with the milliseconds since the capture began on the session's
// clock. Bytes read in the same millisecond form one line, so that a byte-at-a-time
// reader does not multiply the lines; every other event is handed to the sink at once, and
// the sink keeps it before returning, so a crash loses at most that last millisecond of
// reading. Nothing reaches the sink until the first byte is written to a line: then the
// header and the events before it (the probes of the port list, the open) go at once, so a
// run that never uses the line (a port list, a port that does not open) writes no capture.
// The format is in docs/capture.md; velunor-plc-sim --replay plays it back.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "core/ForwardingPortOpener.h"
#include "core/SerialPort.h"

namespace velunor {

// Where captured lines go; Write keeps the line (newline included) before it returns.
class CaptureSink {
 public:
  virtual ~CaptureSink() = default;
  virtual void Write(std::string_view line) = 0;
};

inline constexpr const char* kCaptureHeader = "# velunor line capture 1";

// The line settings every port is opened with, as the capture names them.
inline constexpr const char* kCapturedLineSettings = "9600 8E1 raw";

class LineRecorder;

class CapturingPortOpener final : public ForwardingPortOpener {
 public:
  CapturingPortOpener(PortOpener& inner, Clock& clock, CaptureSink& sink);
  ~CapturingPortOpener() override;

  Opened<SerialPort> Open(const std::string& name) override;

 private:
  std::shared_ptr<LineRecorder> recorder_;
};

// The hex text of bytes as a capture writes them: "43 52 0D".
std::string CaptureHex(std::span<const std::uint8_t> bytes);

}  // namespace velunor
