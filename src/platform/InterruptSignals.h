// src/platform/InterruptSignals.h
//
// The program's signals as a stop request. While an InterruptSignals exists, SIGINT, SIGTERM
// and SIGHUP (on Windows: Ctrl+C, Ctrl+Break and the console closing, as SIGINT, SIGTERM and
// SIGHUP) set it and nothing else: the run ends itself at the line's next safe point. A
// second one ends the program at once, with the shell's status for it (ExitStatus). A
// blocking read of the terminal is not resumed after a signal, so a question being asked
// ends as at the end of input.
//
// A signal belongs to the whole process, so the handler reaches the one object installed;
// a program makes one, in its main, before its Run, and keeps it until the end.
#pragma once

#include <atomic>

#include "core/StopRequest.h"

namespace velunor {

class InterruptSignals final : public StopRequest {
 public:
  InterruptSignals();
  ~InterruptSignals() override;
  InterruptSignals(const InterruptSignals&) = delete;
  InterruptSignals& operator=(const InterruptSignals&) = delete;

  int Signal() const override { return signal_.load(); }

  // The exit status of a program a signal ended, as a shell gives it (130, 143, 129).
  static int ExitStatus(int signal) { return 128 + signal; }

  // For the handler: notes the signal; false when one had come already.
  bool Note(int signal) noexcept {
    int none = 0;
    return signal_.compare_exchange_strong(none, signal);
  }

 private:
  std::atomic<int> signal_{0};
};

}  // namespace velunor
