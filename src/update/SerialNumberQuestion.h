// src/update/SerialNumberQuestion.h
//
// PatchSerialNumber is the preparation's serial-number step: it takes the image's plan
// (image/SerialPatch.h) and, when the file holds another instrument's real number, asks
// the operator. Yes writes the instrument's number, No keeps the file's number
// (serialNumber then takes it) and says the patch was skipped, Cancel stops the
// programming. A file without the instruction is left as it is, with the same note.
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

}  // namespace velunor
