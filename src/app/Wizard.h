// src/app/Wizard.h
//
// The wizard's state machine behind the main window's Next (1000) and Back (1057).
// Its position is state.wizard.wizardState (core/WizardState.h): port selection, operator
// selection (production mode), preparation running, ready to transfer, finished. Next on
// the port page stores the port (and "Last Port"); on the operator page the operator
// ("Last Operator", a new name also as "Operator %d"); both then run the preparation
// inside the same press. Next on the transfer page runs the transfer; Next on the
// finished page closes the port and starts over. Back leads only from the operator page
// to the port page.
#pragma once

namespace velunor {

struct Session;

inline constexpr const char* kNotCompleteHeading = "Update is not complete!";
inline constexpr const char* kSuccessHeading = "Update complete successfully.";
// A run that wrote nothing because the PLC already held the program (the skip of an
// identical program).
inline constexpr const char* kAlreadyCurrentHeading = "PLC program is already current.";

void WizardNext(Session& session);
void WizardBack(Session& session);

// True once the wizard has reached its finished page after a transfer the PLC confirmed
// (the heading then reads kSuccessHeading); what the programs report as success.
bool UpdateSucceeded(const Session& session);

}  // namespace velunor
