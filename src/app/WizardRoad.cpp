#include "app/WizardRoad.h"

#include "app/Wizard.h"
#include "core/Session.h"

namespace velunor {

WizardRoadEnd DriveWizard(Session& session, const WizardRoad& road) {
  const SessionState& state = session.state;
  WizardRoadEnd end;
  auto ended = [&] {
    end.succeeded = UpdateSucceeded(session);
    if (road.ended) road.ended(end);
    return end;
  };
  WizardNextWith(session, road.port);
  if (state.wizard.wizardState == WizardState::Operator) {
    const std::optional<std::string> name = road.operatorName ? road.operatorName() : std::nullopt;
    if (!name) {
      end.cancelled = true;
      return ended();
    }
    WizardNextWith(session, *name);
  }
  if (state.wizard.wizardState == WizardState::Ready) {
    if (road.transfer && !road.transfer()) {
      end.cancelled = true;
      return ended();
    }
    end.transferStarted = true;
    WizardNext(session);
  }
  ended();
  if (state.wizard.wizardState == WizardState::Finished) WizardNext(session);   // the port closes
  return end;
}

}  // namespace velunor
