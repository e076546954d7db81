/*
 * Puts UTF-8 stream buffers under std::cin, std::cout and std::cerr for as long as a Utf8Console
 * lives. Each buffer decides once, when it is built, whether its handle is a console, and takes
 * the wide or the byte path from then on. Output gathers in a pending string that leaves on a
 * flush, at 4096 bytes or at destruction; input is fetched one line at a time, when the previous
 * one is used up.
 */
#include "platform/win32/Win32Console.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <iostream>
#include <streambuf>

#include "platform/win32/WideText.h"

namespace velunor {

namespace {

// GetConsoleMode succeeds only on a console handle, so a file, a pipe or a missing handle gives
// false.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// How many leading bytes of `bytes` end on a whole UTF-8 sequence: a sequence cut at the
// buffer's end waits for its remaining bytes.
std::size_t WholeSequences(const std::string& bytes) {
  std::size_t k = bytes.size();
  // Steps back over at most four bytes, the longest UTF-8 sequence, to find the last lead byte.
  // For "ab" followed by E2 82, E2 needs three bytes and only two are there, so the result is 2
  // and both bytes wait.
  for (int back = 0; back < 4 && k > 0; ++back) {
    const auto c = static_cast<unsigned char>(bytes[k - 1]);
    if (c < 0x80) return bytes.size();
    if (c >= 0xC0) {
      const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      return static_cast<std::size_t>(back) + 1 >= need ? bytes.size() : k - 1;
    }
    --k;
  }
  // No lead byte within reach: more input could not complete this, so nothing is held back.
  return bytes.size();
}

class OutputBuffer final : public std::streambuf {
 public:
  explicit OutputBuffer(DWORD which) : handle_(GetStdHandle(which)), console_(IsConsole(handle_)) {}
  // No more bytes can come, so even a cut sequence is written.
  ~OutputBuffer() override { Flush(true); }

 protected:
  // No put area is ever set, so characters put singly arrive here one by one.
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) pending_ += traits_type::to_char_type(c);
    if (pending_.size() >= 4096) Flush(false);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.size() >= 4096) Flush(false);
    return n;
  }
  // A cut sequence that stays pending still counts as success.
  int sync() override { return Flush(false) ? 0 : -1; }

 private:
  bool Flush(bool all) {
    const std::size_t whole = all ? pending_.size() : WholeSequences(pending_);
    const std::string out = pending_.substr(0, whole);
    // Taken out before the write, so a failed write does not send the same bytes again later.
    pending_.erase(0, whole);
    if (out.empty()) return true;
    DWORD written = 0;
    if (console_) {
      const std::wstring wide = WideFromUtf8(out);
      return WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    }
    return WriteFile(handle_, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) != 0;
  }

  HANDLE handle_;
  bool console_;
  std::string pending_;
};

class InputBuffer final : public std::streambuf {
 public:
  InputBuffer() : handle_(GetStdHandle(STD_INPUT_HANDLE)), console_(IsConsole(handle_)) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // The get area points into line_, so line_ may change only once every character of it has been
    // read.
    line_ = console_ ? ReadConsoleLine() : ReadRedirectedLine();
    if (line_.empty()) return traits_type::eof();
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  // What the console gives at a time (a typed line); Ctrl+Z at a line's start ends input.
  std::string ReadConsoleLine() {
    // Once input has ended it stays ended, and the console is not asked again.
    if (ended_) return {};
    wchar_t typed[1024];
    DWORD got = 0;
    if (!ReadConsoleW(handle_, typed, 1024, &got, nullptr) || got == 0 || typed[0] == 0x1A) {
      ended_ = true;
      return {};
    }
    return Utf8FromWide(std::wstring_view(typed, got));
  }

  std::string ReadRedirectedLine() {
    for (;;) {
      const std::size_t end = raw_.find('\n');
      // The last line may lack its newline: "a\nb" gives "a\n", then "b" once ReadFile reports the
      // end, then an empty line that underflow turns into eof.
      if (end != std::string::npos || ended_) {
        const std::size_t take = end == std::string::npos ? raw_.size() : end + 1;
        const std::string line = raw_.substr(0, take);
        raw_.erase(0, take);
        UINT codePage = GetConsoleCP();
        if (codePage == 0) codePage = GetOEMCP();
        // Converted only as a whole line, so a character split between two chunks is joined before
        // its encoding is judged.
        return RedirectedLineAsUtf8(line, codePage);
      }
      char chunk[4096];
      DWORD got = 0;
      if (!ReadFile(handle_, chunk, sizeof chunk, &got, nullptr) || got == 0) {
        ended_ = true;
      } else {
        raw_.append(chunk, got);
      }
    }
  }

  HANDLE handle_;
  bool console_;
  bool ended_ = false;
  std::string raw_;
  std::string line_;
};

}  // namespace

std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int k = 1; k < count; ++k) arguments.push_back(Utf8FromWide(words[k]));
  // The array and its strings are one block, released by this single call.
  LocalFree(words);
  return arguments;
}

std::string RedirectedLineAsUtf8(const std::string& line, unsigned codePage) {
  return IsUtf8(line) ? line : Utf8FromCodePage(line, codePage);
}

// The old pointers are borrowed from the streams, kept only to be put back.
struct Utf8Console::Buffers {
  InputBuffer in;
  OutputBuffer out{STD_OUTPUT_HANDLE};
  OutputBuffer err{STD_ERROR_HANDLE};
  std::streambuf* oldIn = nullptr;
  std::streambuf* oldOut = nullptr;
  std::streambuf* oldErr = nullptr;
};

Utf8Console::Utf8Console() : buffers_(std::make_unique<Buffers>()) {
  buffers_->oldIn = std::cin.rdbuf(&buffers_->in);
  buffers_->oldOut = std::cout.rdbuf(&buffers_->out);
  buffers_->oldErr = std::cerr.rdbuf(&buffers_->err);
}

Utf8Console::~Utf8Console() {
  // Flushed while the new buffers are still in place. The old ones must return before buffers_ is
  // destroyed, or the global streams would point at freed memory.
  std::cout.flush();
  std::cerr.flush();
  std::cin.rdbuf(buffers_->oldIn);
  std::cout.rdbuf(buffers_->oldOut);
  std::cerr.rdbuf(buffers_->oldErr);
}

}  // namespace velunor
