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

#include <string>

namespace velunor {

struct Session;

inline constexpr const char* kNotCompleteHeading = "Update is not complete!";
inline constexpr const char* kSuccessHeading = "Update complete successfully.";
// A run that wrote nothing because the PLC already held the program (the skip of an
// identical program).
inline constexpr const char* kAlreadyCurrentHeading = "PLC program is already current.";

// Next as pressed in a window: the port page and the operator page take what the port box
// holds.
void WizardNext(Session& session);
// Next with the page's answer given as a value (the port, the operator's name), for a front
// end that knows it beforehand; the port box is set to show it. On the other pages, as
// WizardNext.
void WizardNextWith(Session& session, const std::string& answer);
void WizardBack(Session& session);

// True once the wizard has reached its finished page after a transfer the PLC confirmed
// (the heading then reads kSuccessHeading); what the programs report as success.
bool UpdateSucceeded(const Session& session);

}  // namespace velunor
