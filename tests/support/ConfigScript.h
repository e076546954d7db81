// tests/support/ConfigScript.h
//
// Plays the operator on the configuration wizard (dialog 106): the script names, for each
// page shown, the option slots to pick, pages separated by "/" ("1/0/0/0/1/1/0 2" picks
// slot 1 on the model page and so on; several slots on the gassing page), pressing Next
// after each page and once more on the result page.
#pragma once

#include <string>

#include "core/DialogModel.h"
#include "core/SessionState.h"

namespace velunor::test {

void PlayConfigScript(DialogModel& model, SessionState& state, const std::string& script);

}  // namespace velunor::test
