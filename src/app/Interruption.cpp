#include "app/Interruption.h"

#include "app/RunRecord.h"
#include "core/SessionState.h"

namespace velunor {

namespace {

const char* UpdateText(TransferStage stage) {
  switch (stage) {
    case TransferStage::NotBegun:
      return "interrupted before the transfer: nothing was written to the PLC, which runs its "
             "program as before";
    case TransferStage::Begun:
      return "interrupted at the start of the transfer: nothing was written to the PLC, which "
             "runs its old program; run the update again";
    case TransferStage::StopSent:
      return "interrupted while stopping the PLC: it may be stopped and holds its old program; "
             "run the update again";
    case TransferStage::PlcStopped:
      return "interrupted during the transfer: the PLC is stopped and holds its old program; "
             "run the update again";
    case TransferStage::WriteSent:
      return "interrupted during the transfer: the PLC is stopped and the new program was not "
             "confirmed; run the update again";
    case TransferStage::ProgramWritten:
      return "interrupted after the program was written: the PLC holds the new program but may "
             "not be started; power-cycle the instrument or run the update again";
    case TransferStage::PlcStarted:
      return "interrupted after the PLC was started: it runs the new program, which was not "
             "checked, and no report was written; run the update again";
    case TransferStage::Recorded:
      return "the signal came after the update was complete and recorded; only the closing was "
             "cut short";
  }
  return "interrupted";
}

}  // namespace

std::string InterruptionText(const SessionState& state, const std::string& kind) {
  if (kind == kRunDownload) return "interrupted during the service download: nothing was written to the PLC";
  if (kind == kRunVerify) return "interrupted during the verify: nothing was written to the PLC";
  // Any kind other than download and verify is treated as an update.
  return UpdateText(state.record.transferStage);
}

bool SignalCutOnlyTheClosing(const SessionState& state) {
  return state.record.transferStage == TransferStage::Recorded && state.record.updateSucceeded;
}

std::string InterruptionLine(const SessionState& state, const std::string& kind) {
  std::string line = InterruptionText(state, kind);
  // Overwrites the first letter rather than converting it, so every text above must be non-empty
  // and begin with a small "i".
  line[0] = 'I';
  return line + ".";
}

}  // namespace velunor
