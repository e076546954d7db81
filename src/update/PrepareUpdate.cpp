#include "update/PrepareUpdate.h"

#include "core/Session.h"
#include "image/CarryOver.h"
#include "image/CodFile.h"
#include "image/ParamEditor.h"
#include "image/SaveCod.h"
#include "image/SerialPatch.h"
#include "update/IdentifyAndRead.h"
#include "update/SelectCodFile.h"

namespace velunor {

bool PrepareUpdate(Session& session) {
  return IdentifyAndRead(session) && SelectCodFile(session) && PrepareImage(session);
}

bool PrepareImage(Session& session) {
  SessionState& state = session.state;
  const bool production = state.productionMode;
  const bool carryOver = !production && !state.overwriteSettings;

  if (!LoadCodFile(session)) return false;
  if (!PatchSerialNumber(session)) return false;
  if (carryOver) CarryOverSettings(session);
  if (production) BuildParamTable(session);
  if (carryOver) PatchRelayWords(session, state.plcWord3000, state.plcWord3100);
  if (production) {
    PatchRelayWords(session, state.flagWord3000, state.flagWord3100);
    if (!EditParameters(session)) return false;
    ApplyParamTable(session);
  }
  SealImage(session);
  CompareWithReadBack(session);
  if (production && !SaveModifiedCod(session)) return false;
  return true;
}

}  // namespace velunor
