// src/image/SerialPatch.h
//
// The serial-number patch: the program loads the instrument's serial number as the constant
// of an instruction writing DM109 (in older programs DM9), in a 0x17 or a 0x18 form.
// PatchSerialNumber finds the first of the four forms present and writes serialNumber into
// its constant. A file holding a placeholder (5555, 5999) or the same number is written
// without a question; another real number is written only after the operator agrees, and
// "No" keeps the file's number (serialNumber then takes it). Production mode always writes.
#pragma once

#include <string>

namespace velunor {

struct Session;

// False only when the operator cancels the programming at the question.
bool PatchSerialNumber(Session& session);

// The question asked when the file holds another real serial number; `position` is the
// COD file offset of the instruction's first byte.
std::string SerialQuestionText(int serialNumber, int position, int fileSerial);

inline constexpr const char* kSerialSkippedText = "Modification of serial number is skipped";
inline constexpr const char* kPressTransferLine = "\r\nPress \"Transfer\" button to continue";

}  // namespace velunor
