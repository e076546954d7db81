/*
 * Runs the preparation as a chain of steps that hand their results on through session.state, not
 * through return values. The first step that returns false ends the chain, and Stopped leaves a
 * word for it in the run record. PrepareImage relies on the serial number, readings and file path
 * that the first two steps put there, so it has to run after them.
 */
#include "update/PrepareUpdate.h"

#include "core/Session.h"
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
  // Production mode overrides overwriteSettings, so exactly one of the three modes applies.
  const bool carryOver = !production && !state.options.overwriteSettings;

  if (!LoadCodFile(session)) return StoppedWithError(session, outcome::kCodFileError);
  if (!PatchSerialNumber(session)) return Stopped(session, outcome::kCancelled);
  if (carryOver) CarryOverSettings(session);
  if (!production && !carryOver) ListReplacedSettings(session);
  if (production) BuildParamTable(session);
  if (carryOver) PatchRelayWords(session, state.readings.plcWord3000, state.readings.plcWord3100);
  if (production) {
    PatchRelayWords(session, state.wizard.flagWord3000, state.wizard.flagWord3100);
    // A cancel here returns before ApplyParamTable, so the edited values never reach the image.
    if (!EditParameters(session)) return Stopped(session, outcome::kCancelled);
    ApplyParamTable(session);
  }
  // The checksum has to follow the last patch; a patch placed below this line would leave it out
  // of date.
  SealImage(session);
  CompareWithReadBack(session);
  BackUpProgram(session);
  if (production && !SaveModifiedCod(session)) return Stopped(session, outcome::kSaveError);
  return true;
}

}  // namespace velunor
