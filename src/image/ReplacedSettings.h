// src/image/ReplacedSettings.h
//
// What a default update replaces. It sends the COD file's settings as they are, so every
// carried DM word, the T48 preset and the two relay words that the instrument holds
// differently take the file's values once the new program starts. ListReplacedSettings
// compares what was read from the PLC with the words of the loaded image, keeps each
// difference in state.image.replaced and lists it, instrument value first, in the
// ChangeList ("DM22: 1500 -> 122") and the report; a value that could not be read is
// listed as such, since the file's value replaces it whatever it was. It changes no byte of
// the image.
#pragma once

#include <string>

namespace velunor {

struct Session;
struct ReplacedValue;

void ListReplacedSettings(Session& session);

// One line of the list, without its line end: "DM22: 1500 -> 122",
// "3100-3115: 0x0020 -> 0x0000 (3105: 1 -> 0)", "DM24: not read -> 124".
std::string ReplacedLine(const ReplacedValue& value);

inline constexpr const char* kReplacedHeading = "Settings of the instrument that the COD file replaces:";

}  // namespace velunor
