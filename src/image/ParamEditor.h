// src/image/ParamEditor.h
//
// The production parameter editor. BuildParamTable finds the editable DM words in the
// image (9 rows, 11 for the model value 4 of the configuration pages) and adds the T48
// preset as the last row, at its fixed place; the operator edits the table in dialog 107
// (update/EditParameters.h). ApplyParamTable writes the edited values into the image and
// records every found row in the report's parameter table and in the ChangeList.
#pragma once

#include <cstdint>
#include <string_view>

namespace velunor {

struct Session;

void BuildParamTable(Session& session);
void ApplyParamTable(Session& session);

// A typed value for a 16-bit word must be wholly a decimal number (blanks around it aside,
// an optional sign) within the range the word can carry; anything else is refused and
// asked again, since the word would otherwise carry another value than the one reported.
enum class TypedWord { Number, NotANumber, OutOfRange };
inline constexpr int kLowestParamValue = -32768;
inline constexpr int kHighestParamValue = 65535;
inline constexpr int kLowestTypedSerial = 1;
inline constexpr int kHighestTypedSerial = 65535;

// What `text` is; `value` is set only for a Number.
TypedWord ReadTypedWord(std::string_view text, int lowest, int highest, int& value);

}  // namespace velunor
