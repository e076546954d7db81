/*
 * Routes a press through RunWhenIdle to WizardNext, or to WizardBack for any other button value;
 * an empty stepRunning is simply not called.
 */
#include "app/WizardPress.h"

#include "app/Wizard.h"

namespace velunor {

void PressWizardButton(Session& session, BusyDepth& busy, WizardButton button,
                       const std::function<void(bool running)>& stepRunning) {
  RunWhenIdle(busy, [&] {
    if (stepRunning) stepRunning(true);
    if (button == WizardButton::Next) {
      WizardNext(session);
    } else {
      WizardBack(session);
    }
    if (stepRunning) stepRunning(false);
  });
}

}  // namespace velunor
