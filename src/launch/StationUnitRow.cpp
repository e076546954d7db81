#include "launch/StationUnitRow.h"

#include "app/Interruption.h"
#include "app/RunRecord.h"
#include "core/SessionState.h"
#include "image/ProductionRecord.h"
#include "update/RunEnding.h"
#include "update/RunOutcome.h"

namespace velunor {

void FillUnitRow(StationUnitView& row, const SessionState& state, const UnitEnding& ending) {
  row.phase = UnitPhase::Done;
  row.succeeded = ending.succeeded;
  row.outcome = !state.record.recordedOutcome.empty() ? state.record.recordedOutcome
                : ending.succeeded                    ? outcome::kOk
                                                      : outcome::kNotComplete;
  row.attempts = state.record.writeAttempts;
  row.reportPath = IsPreviewReport(state.report.reportPath) ? std::string() : state.report.reportPath;
  row.operatorName = state.options.productionMode ? state.wizard.operatorName : std::string();
  row.codFile = state.image.codFilePath;
  if (!ending.numberedByLedger && row.serial.empty() && state.readings.serialNumber > 0) {
    row.serial = std::to_string(state.readings.serialNumber);
  }
  if (ending.succeeded) {
    row.reason.clear();
    row.state = "Update complete";
    return;
  }
  std::string reason = ending.problem;
  if (reason.empty()) {
    reason = row.outcome == outcome::kInterrupted ? InterruptionLine(state, kRunUpdate)
                                                  : EndingLine(UpdateEnding(state));
  }
  if (reason.empty()) reason = state.report.statusText;
  row.reason = reason.empty() ? row.outcome : reason;
  row.state = row.reason;
}

}  // namespace velunor
