#include "app/ExitStatus.h"

#include "core/SessionState.h"

namespace velunor {

namespace {

constexpr int kSigHup = 1;    // the POSIX numbers, also on a system that lacks the signals
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;

constexpr OutcomeStatus kStatuses[] = {
    {"ok", 0},
    {"identical", 0},
    {"per-unit-only", 0},
    {"already-current", 0},
    {"restored", 0},
    {"not-complete", 1},
    {"cancelled", 3},
    {"no-port", 4},
    {"no-communication", 5},
    {"cod-file-error", 6},
    {"save-error", 7},
    {"write-error", 8},
    {"needs-reboot", 9},
    {"program-differs", 10},
    {"nothing-received", 11},
    {"damaged-answer", 11},
    {"cannot-be-read", 11},
    {"wrong-instrument", 12},
    {"line-lost", 13},
    {"interrupted", kExitInterruptedByInt},
};

}  // namespace

std::span<const OutcomeStatus> OutcomeStatuses() { return kStatuses; }

int ExitStatusOf(std::string_view outcome, int interruptingSignal) {
  if (outcome == "interrupted") {
    switch (interruptingSignal) {
      case kSigTerm: return kExitInterruptedByTerm;
      case kSigHup: return kExitInterruptedByHup;
      case kSigInt:
      case 0: return kExitInterruptedByInt;
      default: return 128 + interruptingSignal;
    }
  }
  for (const OutcomeStatus& entry : kStatuses) {
    if (outcome == entry.outcome) return entry.status;
  }
  return kExitNotComplete;
}

int ExitStatusOfLastRun(const SessionState& state, int interruptingSignal) {
  if (state.record.recordedOutcome.empty()) return kExitOk;
  return ExitStatusOf(state.record.recordedOutcome, interruptingSignal);
}

}  // namespace velunor
