// src/app/WizardPress.h
//
// A press of the main window's Next or Back, the same in every desktop: while an operation
// runs it is ignored; otherwise the wizard's step (WizardNext or WizardBack) runs inside a
// busy scope, so the input meant for the main window and the Options windows meanwhile is
// dropped. A desktop that locks its buttons during the step is told in `stepRunning`: true
// before the step, false after it, both inside the scope.
#pragma once

#include <functional>

#include "app/BusyDepth.h"

namespace velunor {

struct Session;

enum class WizardButton { Next, Back };

void PressWizardButton(Session& session, BusyDepth& busy, WizardButton button,
                       const std::function<void(bool running)>& stepRunning = {});

}  // namespace velunor
