#include "app/ExitStatus.h"

#include "core/SessionState.h"
#include "update/RunOutcome.h"

namespace velunor {

namespace {

constexpr int kSigHup = 1;    // the POSIX numbers, also on a system that lacks the signals
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;

constexpr OutcomeStatus kStatuses[] = {
    {outcome::kOk, 0},
    {outcome::kIdentical, 0},
    {outcome::kPerUnitOnly, 0},
    {outcome::kAlreadyCurrent, 0},
    {outcome::kRestored, 0},
    {outcome::kNotComplete, 1},
    {outcome::kCancelled, 3},
    {outcome::kNoPort, 4},
    {outcome::kNoCommunication, 5},
    {outcome::kCodFileError, 6},
    {outcome::kSaveError, 7},
    {outcome::kWriteError, 8},
    {outcome::kNeedsReboot, 9},
    {outcome::kProgramDiffers, 10},
    {outcome::kNothingReceived, 11},
    {outcome::kDamagedAnswer, 11},
    {outcome::kCannotBeRead, 11},
    {outcome::kWrongInstrument, 12},
    {outcome::kLineLost, 13},
    {outcome::kInterrupted, kExitInterruptedByInt},
};

}  // namespace

std::span<const OutcomeStatus> OutcomeStatuses() { return kStatuses; }

int ExitStatusOf(std::string_view outcome, int interruptingSignal) {
  if (outcome == outcome::kInterrupted) {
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
  // Tested here because ExitStatusOf would find no row for an empty word and return 1.
  if (state.record.recordedOutcome.empty()) return kExitOk;
  return ExitStatusOf(state.record.recordedOutcome, interruptingSignal);
}

}  // namespace velunor
