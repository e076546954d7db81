// src/image/SerialPatch.h
//
// The serial-number patch: the program loads the instrument's serial number as the constant
// of an instruction writing DM109 (in older programs DM9), in a 0x17 or a 0x18 form.
// FindSerialPatch finds the first of the four forms present and says what writing
// serialNumber there would mean: a file holding a placeholder (5555, 5999) or the same
// number is written without a question, another real number only after the operator agrees
// (production mode always writes). ApplySerialPatch writes it. Nothing here asks: the
// preparation (update/SerialNumberQuestion.h) puts the question.
#pragma once

#include <cstdint>
#include <string>

namespace velunor {

struct Session;
struct SessionState;

struct SerialPatchPlan {
  int position = -1;               // COD file offset of the instruction's first byte; -1: none
  std::uint16_t fileSerial = 0;    // the number the file holds there
  bool needsConfirmation = false;  // another instrument's number would be overwritten
};

// Logs each form not found before the next is tried and, once one is found, the file's
// number ("S/N in COD file").
SerialPatchPlan FindSerialPatch(Session& session);

// Writes serialNumber into the instruction of a plan that found one, and records it in the
// report and the ChangeList (a default update instead ends its list with the hint below).
void ApplySerialPatch(Session& session, const SerialPatchPlan& plan);

inline constexpr const char* kPressTransferLine = "\r\nPress \"Transfer\" button to continue";

// The transfer page's first line when the PLC's read-back equals the sealed image.
inline constexpr const char* kPlcHoldsImageLine =
    "The PLC already holds exactly this program: a transfer writes the same bytes again.\r\n";

// What the transfer page's list shows: the line above where it applies, the ChangeList,
// then the hint where it is due.
std::string TransferPageList(const SessionState& state);

}  // namespace velunor
