// src/app/Interruption.h
//
// What a run that a signal ended says, on the terminal, in the log and as its record's
// heading: where it stopped and what that leaves in the PLC, with the next step ("interrupted
// during the transfer: the PLC is stopped and holds its old program; run the update again").
// The line is cut at its next safe point once the request comes, so the state told is the
// one the transfer had reached then (state.record.transferStage).
#pragma once

#include <string>

#include "log/LogKeys.h"

namespace velunor {

struct SessionState;

// `kind` is the run record's kind (kRunUpdate, kRunDownload, kRunVerify).
std::string InterruptionText(const SessionState& state, const std::string& kind);

// True when the run had ended before the signal came: the final check passed and the records
// were written, so the signal cut only the closing short and the run's ending stands.
bool SignalCutOnlyTheClosing(const SessionState& state);

// The same with its first letter capital, as a terminal's last line.
std::string InterruptionLine(const SessionState& state, const std::string& kind);

inline constexpr const char* kInterruptedKey = key::kInterrupted;

}  // namespace velunor
