#include "image/SerialPatch.h"

#include "core/Session.h"
#include "image/CodFile.h"
#include "image/Patterns.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"

namespace velunor {

namespace {

constexpr const char* kSerialEntryFormat = "%d (COD file: %d)";
constexpr const char* kSerialCommentFormat = "(@ 0x%04x)";
constexpr const char* kSerialLineFormat = "Serial number = %4d  at position 0x%04X\r\n";

constexpr std::uint16_t kPlaceholder5555 = 5555;
constexpr std::uint16_t kPlaceholder5999 = 5999;

// A pattern found at image index i begins at COD file offset i - 3.
constexpr int kImageToCodOffset = 3;

// The events that record each failed try before the next form is tried.
struct NotFoundEvent {
  const char* key;
  const char* text;
};
// Entry form - 1 is logged before that form is tried, so this table needs one entry fewer than
// kSerialPatterns. When the last form fails too, no event follows.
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

}  // namespace

SerialPatchPlan FindSerialPatch(Session& session) {
  const SessionState& state = session.state;
  SerialPatchPlan plan;
  const int i = FindSerialInstruction(session);
  if (i < 0) return plan;

  plan.position = i - kImageToCodOffset;
  // The constant follows the one-byte opcode. With i = 103 the instruction is at COD offset 100
  // and its word at image index 104, which is COD offset 101.
  plan.fileSerial = ImageWord(state, i + 1);
  LogEvent(session, EV_INFO, "S/N in COD file", kNoText, plan.fileSerial);
  // The file holds 16 bits, so only the low word of serialNumber is compared: 70000 matches a
  // stored 4464. For instrument 1234, a file with 5555 or 1234 needs no question, one with 1200
  // does.
  plan.needsConfirmation = !state.options.productionMode && plan.fileSerial != kPlaceholder5555 &&
                           plan.fileSerial != kPlaceholder5999 &&
                           plan.fileSerial != static_cast<std::uint16_t>(state.readings.serialNumber & 0xFFFF);
  return plan;
}

std::string TransferPageList(const SessionState& state) {
  const std::string held = state.image.plcHoldsImage ? kPlcHoldsImageLine : "";
  return held + (state.image.transferHint ? state.image.ChangeList + kPressTransferLine : state.image.ChangeList);
}

void ApplySerialPatch(Session& session, const SerialPatchPlan& plan) {
  // A plan that found nothing is ignored. needsConfirmation is not looked at here, so the caller
  // must have settled it before this call.
  if (plan.position < 0) return;
  SessionState& state = session.state;
  const int i = plan.position + kImageToCodOffset;
  PutImageWord(state, i + 1, state.readings.serialNumber);
  // i - 2 is the COD offset of the serial word itself, one past plan.position: 101 for i = 103,
  // shown as 0x0065.
  LogEvent(session, EV_INFO, "Modify position found", kNoText, i - 2);
  LogEvent(session, EV_INFO, "@Serial Number",
           Format(kSerialEntryFormat, state.readings.serialNumber, static_cast<int>(plan.fileSerial)));
  LogEvent(session, EV_INFO, key::kReportComment, Format(kSerialCommentFormat, i - 2));
  if (state.options.overwriteSettings && !state.options.assignSerial && !state.options.productionMode) {
    state.image.transferHint = true;
  } else {
    AppendChange(state, Format(kSerialLineFormat, state.readings.serialNumber, i - 2));
  }
}

}  // namespace velunor
