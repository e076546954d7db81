// src/app/ExitStatus.h
//
// The exit status of every program, one number per outcome word of the run record, so a
// script learns how a run ended without reading its output: 0 ok (and identical,
// per-unit-only, already-current, restored), 1 not-complete and any word not listed, 2 wrong usage,
// 3 cancelled, 4 no-port, 5 no-communication, 6 cod-file-error, 7 save-error, 8 write-error,
// 9 needs-reboot, 10 program-differs, 11 a program that could not be read (nothing-received,
// damaged-answer, cannot-be-read), 12 wrong-instrument (a restore refused another
// instrument's program), 13 line-lost (the line went during the transfer), and 128 + the
// signal for an interrupted run (130 SIGINT, 143 SIGTERM, 129 SIGHUP). The terminal program
// and both desktops end with it.
#pragma once

#include <span>
#include <string_view>

namespace velunor {

struct SessionState;

inline constexpr int kExitOk = 0;
inline constexpr int kExitNotComplete = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCancelled = 3;
inline constexpr int kExitInterruptedByInt = 130;
inline constexpr int kExitInterruptedByTerm = 143;
inline constexpr int kExitInterruptedByHup = 129;

struct OutcomeStatus {
  const char* outcome;   // the word of the run record
  int status;
};

// The table, in the order --help and docs/runs.md list it.
std::span<const OutcomeStatus> OutcomeStatuses();

// The status of an outcome word. `interruptingSignal` is the number of the signal that
// ended an "interrupted" run (0 when not known: SIGINT's 130).
int ExitStatusOf(std::string_view outcome, int interruptingSignal = 0);

// A desktop's status when its window closes: that of the last run recorded (state.record
// .recordedOutcome), 0 when it recorded none.
int ExitStatusOfLastRun(const SessionState& state, int interruptingSignal = 0);

}  // namespace velunor
