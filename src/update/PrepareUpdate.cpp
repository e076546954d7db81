#include "update/PrepareUpdate.h"

#include "core/Session.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"
#include "image/CarryOver.h"
#include "image/CodFile.h"
#include "image/ParamEditor.h"
#include "image/ReplacedSettings.h"
#include "update/EditParameters.h"
#include "update/IdentifyAndRead.h"
#include "update/ProgramBackup.h"
#include "update/RunOutcome.h"
#include "update/SaveModifiedCod.h"
#include "update/SelectCodFile.h"
#include "update/SerialNumberQuestion.h"

namespace velunor {

namespace {

// The run record's word for a step that stopped the preparation, unless the step named
// its own reason.
bool Stopped(Session& session, const char* word) {
  // A more exact word set by the step itself wins over the general one given here. PrepareUpdate
  // empties the field first, because a leftover word would be kept as well.
  if (session.state.record.runOutcome.empty()) session.state.record.runOutcome = word;
  return false;
}

// A step that failed with an error event left its text on the status line: the cause.
bool StoppedWithError(Session& session, const char* word) {
  NoteRunCause(session.state, session.state.report.statusText);
  return Stopped(session, word);
}

// Ends the preparation of a PLC that holds the image already: nothing is sent to it, the
// outcome is already-current and the report and the log say so.
bool SkipIdenticalProgram(Session& session) {
  SessionState& state = session.state;
  LogEvent(session, EV_INFO, key::kReportMessage, kAlreadyCurrentText);
  NoteRunCause(state, kAlreadyCurrentText);
  state.record.runOutcome = outcome::kAlreadyCurrent;
  return false;
}

}  // namespace

bool PrepareUpdate(Session& session) {
  session.state.record.runOutcome.clear();
  session.state.record.runCause.clear();
  if (!IdentifyAndRead(session)) return Stopped(session, outcome::kCancelled);
  if (!SelectCodFile(session)) return Stopped(session, outcome::kCancelled);
  return PrepareImage(session);
}

bool PrepareImage(Session& session) {
  SessionState& state = session.state;
  const bool production = state.options.productionMode;
  const bool carryOver = !production && !state.options.overwriteSettings;

  if (!LoadCodFile(session)) return StoppedWithError(session, outcome::kCodFileError);
  if (!PatchSerialNumber(session)) return Stopped(session, outcome::kCancelled);
  if (carryOver) CarryOverSettings(session);
  if (!production && !carryOver) ListReplacedSettings(session);
  if (production) BuildParamTable(session);
  if (carryOver) PatchRelayWords(session, state.readings.plcWord3000, state.readings.plcWord3100);
  if (production) {
    PatchRelayWords(session, state.wizard.flagWord3000, state.wizard.flagWord3100);
    if (!EditParameters(session)) return Stopped(session, outcome::kCancelled);
    ApplyParamTable(session);
  }
  SealImage(session);
  state.image.plcHoldsImage = CompareWithReadBack(session);
  // A PLC that already holds the image is not written when the skip is asked for; a backup
  // is made only before a transfer, so a skipped run makes none.
  if (state.image.plcHoldsImage && state.options.skipIdentical) return SkipIdenticalProgram(session);
  BackUpProgram(session);
  // No write without a way back: the program about to be replaced is saved, or the run
  // was told to go on without it.
  if (!GoOnWithoutBackup(session)) return Stopped(session, outcome::kSaveError);
  if (production && !SaveModifiedCod(session)) return Stopped(session, outcome::kSaveError);
  return true;
}

}  // namespace velunor
