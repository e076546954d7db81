#include "image/SerialPatch.h"

#include "core/Session.h"
#include "image/CodFile.h"
#include "image/Patterns.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"
#include "log/StatusTexts.h"

namespace velunor {

namespace {

constexpr const char* kQuestionFormat =
    "Serial number of this system is %d\n but serial number in COD file at position 0x%04X is "
    "%d\n\nYes - leave current machine serial number %d \nNo - write serial number from COD "
    "file %d \nCancel - cancel programming?";
constexpr const char* kSerialEntryFormat = "%d (COD file: %d)";
constexpr const char* kSerialCommentFormat = "(@ 0x%04x)";
constexpr const char* kSerialLineFormat = "Serial number = %4d  at position 0x%04X\r\n";

constexpr std::uint16_t kPlaceholder5555 = 5555;
constexpr std::uint16_t kPlaceholder5999 = 5999;

// The events that record each failed try before the next form is tried.
struct NotFoundEvent {
  const char* key;
  const char* text;
};
constexpr NotFoundEvent kNotFoundEvents[3] = {
    {"WR DM109 not found in COD file", "Start looking for DM9"},
    {"0x17 WR DM109 nor DM9 not found in COD file", "Start looking for 0x18 DM109"},
    {"0x18 WR DM109 not found in COD file", "Start looking for 0x18 DM9"},
};

int FindSerialInstruction(Session& session) {
  for (std::size_t form = 0; form < kSerialPatterns.size(); ++form) {
    if (form > 0) {
      const NotFoundEvent& event = kNotFoundEvents[form - 1];
      LogEvent(session, EV_INFO, event.key, event.text);
    }
    const int found = FindInImage(session.state, kSerialPatterns[form]);
    if (found >= 0) return found;
  }
  return -1;
}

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
  const int i = FindSerialInstruction(session);
  if (i < 0) return Skip(session);

  const std::uint16_t fileSerial = ImageWord(state, i + 1);
  LogEvent(session, EV_INFO, "S/N in COD file", kNoText, fileSerial);

  const bool write = state.productionMode || fileSerial == kPlaceholder5555 ||
                     fileSerial == kPlaceholder5999 ||
                     fileSerial == static_cast<std::uint16_t>(state.serialNumber & 0xFFFF);
  if (!write) {
    // Nobody answering means nobody agreed to overwrite another instrument's number: the
    // box's safe answer is Cancel.
    const int answer = session.desktop().MessageBox(
        {SerialQuestionText(state.serialNumber, i - 3, fileSerial), kAppTitle,
         MbButtons::YesNoCancel, MbIcon::Question, MbOwner::MainWindow});
    LogEvent(session, EV_INFO, "Change S/N. User choice ", kNoText, answer);
    if (answer == kIdNo) {
      state.serialNumber = fileSerial;
      return Skip(session);
    }
    if (answer != kIdYes) {
      LogEvent(session, EV_INFO, key::kMessage, kUserBreakText);
      return false;
    }
  }

  PutImageWord(state, i + 1, state.serialNumber);
  LogEvent(session, EV_INFO, "Modify position found", kNoText, i - 2);
  LogEvent(session, EV_INFO, "@Serial Number",
           Format(kSerialEntryFormat, state.serialNumber, static_cast<int>(fileSerial)));
  LogEvent(session, EV_INFO, key::kReportComment, Format(kSerialCommentFormat, i - 2));
  if (state.overwriteSettings && !state.assignSerial && !state.productionMode) {
    AppendChange(state, kPressTransferLine);
  } else {
    AppendChange(state, Format(kSerialLineFormat, state.serialNumber, i - 2));
  }
  return true;
}

}  // namespace velunor
