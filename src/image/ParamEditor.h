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

// The integer a typed text begins with: leading blanks skipped, an optional sign, decimal
// digits up to the first other character; 0 without digits; saturated at the int range.
int ParseTypedInteger(std::string_view text);

// Whether a typed text begins with a number: a digit after leading blanks and an optional
// sign. A parameter entry without one is refused, since a typo ("l5") or an emptied field
// would otherwise write 0 into the machine.
bool TypedTextIsNumber(std::string_view text);

}  // namespace velunor
