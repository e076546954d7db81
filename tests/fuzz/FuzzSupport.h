// tests/fuzz/FuzzSupport.h
//
// Pieces shared by the fuzz targets: a reader of the fuzz input, a serial port that plays a
// script of PLC bytes with fuzzed arrival times on the session's SimClock, a desktop that
// answers from the input, and the check that stops the run on a broken property.
//
// The PLC script format (what ParseScript reads, chunk after chunk to the input's end):
//   [mode | delay high 7 bits] [delay low byte] [length] [length bytes]
//   mode bit 0x80 clear: the chunk answers the host, it lands `delay` ms after the first
//                        host write made once the chunk before it has landed;
//   mode bit 0x80 set:   the chunk follows the one before it, `delay` ms after that landed
//                        (or after the port was made, for the first chunk).
// A length past the input's end takes what is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "TestSession.h"
#include "sim/SimClock.h"
#include "core/Desktop.h"
#include "core/SerialPort.h"

namespace velunor::fuzz {

// Stops the run when a property fails: libFuzzer records the input as a crash.
#define FUZZ_CHECK(condition)                                                          \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "%s:%d: property violated: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

// For the targets' own checking loops: left out of the coverage feedback, which they would
// only slow down and blur.
#if defined(__clang__)
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_UNTRACED
#endif

// True when every byte of `bytes` is `value`.
FUZZ_UNTRACED inline bool AllBytesAre(std::span<const std::uint8_t> bytes, std::uint8_t value) {
  for (std::uint8_t byte : bytes) {
    if (byte != value) return false;
  }
  return true;
}

// Sequential reads from the front of the input; past its end every read gives zeros.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t Word() {
    const std::uint16_t high = Byte();
    return static_cast<std::uint16_t>(high << 8 | Byte());
  }
  // Up to `count` bytes (fewer at the end of the input).
  std::span<const std::uint8_t> Bytes(std::size_t count);
  std::span<const std::uint8_t> Rest() { return Bytes(Left()); }
  std::size_t Left() const { return size_ - at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct ScriptChunk {
  bool followsPrevious = false;   // mode bit set: timed from the previous landing
  std::uint32_t delayMs = 0;
  std::vector<std::uint8_t> bytes;
};

std::vector<ScriptChunk> ParseScript(ByteReader& reader);
std::size_t ScriptBytes(const std::vector<ScriptChunk>& script);

// The script's bytes in the format ParseScript reads (for the seed corpus).
void AppendChunk(std::vector<std::uint8_t>& out, bool followsPrevious, std::uint32_t delayMs,
                 const std::vector<std::uint8_t>& bytes);

// A SerialPort on a SimClock that delivers a script. A write takes its time on the wire
// (9600 baud, 11 bits a byte); reads take what has landed by the clock's now; WaitReadable
// advances the clock to the next landing or by the time-out; purging the receive side drops
// what has landed. Every host write and every read's bytes are recorded.
class ScriptedPort final : public SerialPort {
 public:
  ScriptedPort(SimClock& clock, std::vector<ScriptChunk> script);

  void Write(std::span<const std::uint8_t> bytes) override;
  std::size_t Read(std::span<std::uint8_t> into) override;
  std::size_t BytesWaiting() override;
  bool WaitReadable(std::uint32_t timeoutMs) override;
  void Purge(unsigned what) override;
  void SetBreak(bool) override {}

  std::vector<std::vector<std::uint8_t>> writes;   // every host write
  std::vector<std::vector<std::uint8_t>> reads;    // every Read's bytes, empty ones too
  std::vector<std::vector<std::uint8_t>> replies;  // the bytes read after each write
  std::vector<std::uint8_t> readBytes;             // every byte the host read, in order

 private:
  void Arm(std::uint64_t fromMs);   // times the head chunk from fromMs
  void Land();

  SimClock& clock_;
  std::deque<ScriptChunk> pending_;
  bool headTimed_ = false;
  std::uint64_t headAtMs_ = 0;
  std::uint64_t lastLandingMs_ = 0;
  std::deque<std::uint8_t> received_;
};

// A desktop nobody looks at: message boxes take the next answer of a list (then `fallback`;
// an OK-only box is answered OK), dialogs run `dialogScript` (or are cancelled), the
// open-file dialog is cancelled, and window updates are dropped.
class FuzzDesktop final : public Desktop {
 public:
  int MessageBox(const MessageBoxRequest& request) override;
  int RunModalDialog(DialogModel& dialog) override;
  OpenFileResult OpenFile(const OpenFileRequest&) override { return {}; }
  void SetElementText(int, std::string_view) override {}
  void ShowElement(int, bool) override {}
  void EnableElement(int, bool) override {}
  void SetProgressRange(int, int) override {}
  void SetProgressPosition(int) override {}
  void ClearPortList() override {}
  int AddPortListItem(std::string_view) override { return 0; }
  void SelectPortListItem(int) override {}
  void SetPortBoxText(std::string_view) override {}
  std::string PortBoxText() override { return {}; }
  std::vector<std::string> PortListItems() override { return {}; }
  void SetWindowTitle(std::string_view) override {}
  void ShowMainWindow(bool) override {}
  void RepaintMainWindow() override {}
  CursorKind SetCursor(CursorKind) override { return CursorKind::Normal; }
  void OpenDocument(const std::string&) override {}

  std::deque<int> answers;
  int fallback = kIdCancel;
  std::function<void(DialogModel&)> dialogScript;
  int boxesShown = 0;
};

// The session a target's flag bits choose. Without a front end the session answers on its
// own (otherwise `desktop` answers); logging goes to a log stream that writes nowhere; with
// tickWrapsInMs the clock is moved on until its 32-bit tick count wraps that many ms later,
// so the elapsed-time arithmetic is tested across the wrap.
struct SessionChoice {
  bool noDesktop = false;
  bool logToFile = false;
  std::optional<std::uint32_t> tickWrapsInMs;
};
void ApplySessionChoice(test::TestSession& t, FuzzDesktop& desktop, const SessionChoice& choice);

// Puts the temporary folders of the test fixtures on /dev/shm when it exists and TMPDIR is
// not set: each fuzz run makes and removes folders, which costs milliseconds on a disk.
void UseMemoryTempFolder();

// A log stream that writes nowhere, so logging is exercised without disk traffic; the
// session closes it.
std::FILE* NullLogStream();

}  // namespace velunor::fuzz
