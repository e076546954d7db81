// src/app/WizardRoad.h
//
// One pass of the update wizard, driven from the port page to the finished page for a front
// end that has no window to press (the terminal, a station's unit): the port goes to the
// wizard as a value, the operator page (production) takes the name `operatorName` gives, the
// ready page transfers when `transfer` says so, and Finish closes the port. The port box only
// shows what the road hands over. `ended` hears how the road ended, on the finished page
// before Finish, or at the page where it was cancelled.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace velunor {

struct Session;

struct WizardRoadEnd {
  bool succeeded = false;        // UpdateSucceeded on the finished page
  bool cancelled = false;        // no operator name, or no transfer
  bool transferStarted = false;
};

struct WizardRoad {
  std::string port;
  // The operator page's answer; none cancels the run there.
  std::function<std::optional<std::string>()> operatorName;
  // Whether the ready page starts the transfer; false cancels the run there. Empty: it does.
  std::function<bool()> transfer;
  std::function<void(const WizardRoadEnd&)> ended;
};

// The session's wizard on its port page (InitMainWindow done), driven along `road`.
WizardRoadEnd DriveWizard(Session& session, const WizardRoad& road);

}  // namespace velunor
