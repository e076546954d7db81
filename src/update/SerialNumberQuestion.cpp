/*
 * Settles whether the instrument's serial number replaces the one in the program image. The plan
 * from FindSerialPatch decides the path: a negative position skips the patch, needsConfirmation
 * puts the question to the operator, and otherwise the patch is applied at once.
 */
#include "update/SerialNumberQuestion.h"

#include "core/Session.h"
#include "image/SerialPatch.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"
#include "log/StatusTexts.h"

namespace velunor {

namespace {

// Both numbers appear twice, so the arguments run machine, position, file, machine, file.
constexpr const char* kQuestionFormat =
    "Serial number of this system is %d\n but serial number in COD file at position 0x%04X is "
    "%d\n\nYes - leave current machine serial number %d \nNo - write serial number from COD "
    "file %d \nCancel - cancel programming?";

// Returns true because a skipped patch does not stop the preparation.
bool Skip(Session& session) {
  session.desktop().MessageBox(
      {kSerialSkippedText, kAppTitle, MbButtons::Ok, MbIcon::Warning, MbOwner::None});
  return true;
}

}  // namespace

std::string SerialQuestionText(int serialNumber, int position, int fileSerial) {
  return Format(kQuestionFormat, serialNumber, position, fileSerial, serialNumber, fileSerial);
}

bool PatchSerialNumber(Session& session) {
  SessionState& state = session.state;
  const SerialPatchPlan plan = FindSerialPatch(session);
  if (plan.position < 0) return Skip(session);

  if (plan.needsConfirmation) {
    // Nobody answering means nobody agreed to overwrite another instrument's number: the
    // box's safe answer is Cancel.
    const int answer = session.desktop().MessageBox(
        {SerialQuestionText(state.readings.serialNumber, plan.position, plan.fileSerial), kAppTitle,
         MbButtons::YesNoCancel, MbIcon::Question, MbOwner::MainWindow});
    LogEvent(session, EV_INFO, "Change S/N. User choice ", kNoText, answer);
    if (answer == kIdNo) {
      // The image goes out unpatched, so the readings take over its number.
      state.readings.serialNumber = plan.fileSerial;
      return Skip(session);
    }
    // Testing for anything but Yes also catches unexpected answers, so a question never leads to a
    // patch without consent.
    if (answer != kIdYes) {
      LogEvent(session, EV_INFO, key::kMessage, kUserBreakText);
      return false;
    }
  }
  ApplySerialPatch(session, plan);
  return true;
}

}  // namespace velunor
