#include "app/Wizard.h"

#include <string>

#include "core/ControlIds.h"
#include "core/Session.h"
#include "log/Settings.h"
#include "app/WizardPages.h"
#include "update/PrepareUpdate.h"
#include "update/TransferProgram.h"

namespace velunor {

namespace {

void RunPreparation(Session& session, Desktop& desktop) {
  SessionState& state = session.state;
  desktop.EnableElement(ctl::kNext, false);
  desktop.SetProgressRange(0, 300);
  desktop.ShowElement(ctl::kPortBox, false);
  desktop.ShowElement(ctl::kPrompt, false);
  desktop.ShowElement(ctl::kProgressBar, true);
  if (PrepareUpdate(session)) {
    state.wizardState = kStateReady;
    ShowWizardPage(session, kTransferPage);
    desktop.ShowMainWindow(true);
    return;
  }
  desktop.ShowMainWindow(true);
  desktop.SetElementText(ctl::kNext, kFinishCaption);
  desktop.EnableElement(ctl::kNext, true);
  desktop.SetElementText(ctl::kHeading, kNotCompleteHeading);
  state.wizardState = kStateFinished;
}

void RunTransfer(Session& session, Desktop& desktop) {
  SessionState& state = session.state;
  desktop.ShowElement(ctl::kProgressBar, true);
  desktop.ShowElement(ctl::kChangeListBox, false);
  desktop.ShowElement(ctl::kViewReport, false);
  TransferProgram(session);
  desktop.ShowMainWindow(true);
  desktop.SetElementText(ctl::kNext, kFinishCaption);
  desktop.EnableElement(ctl::kNext, true);
  desktop.SetElementText(ctl::kHeading,
                         state.updateSucceeded ? kSuccessHeading : kNotCompleteHeading);
  if (state.productionMode) desktop.ShowElement(ctl::kViewReport, true);
  desktop.RepaintMainWindow();
  state.wizardState = kStateFinished;
}

void TakeOperator(Session& session, Desktop& desktop) {
  SessionState& state = session.state;
  state.operatorName = desktop.PortBoxText().substr(0, kOperatorNameCapacity);
  WriteSetting(session, "Last Operator", state.operatorName);
  for (const std::string& listed : desktop.PortListItems()) {
    if (EqualsNoCase(listed, state.operatorName)) return;
  }
  const int index = desktop.AddPortListItem(state.operatorName);
  WriteSetting(session, "Operator " + std::to_string(index), state.operatorName);
}

}  // namespace

void WizardNext(Session& session) {
  Desktop& desktop = session.desktop();
  SessionState& state = session.state;
  switch (state.wizardState) {
    case kStatePort:
      state.portName = desktop.PortBoxText().substr(0, kPortNameCapacity);
      WriteSetting(session, "Last Port", state.portName);
      if (state.productionMode) {
        state.wizardState = kStateOperator;
        ShowWizardPage(session, kOperatorPage);
        return;
      }
      state.wizardState = kStatePreparing;
      RunPreparation(session, desktop);
      return;
    case kStateOperator:
      TakeOperator(session, desktop);
      desktop.EnableElement(ctl::kBack, false);
      state.wizardState = kStatePreparing;
      RunPreparation(session, desktop);
      return;
    case kStatePreparing:
      // Only reached inside the press that started the preparation; a press arriving
      // while it runs must not start a second one.
      return;
    case kStateReady:
      RunTransfer(session, desktop);
      return;
    case kStateFinished:
      state.wizardState = kStatePort;
      state.portHandle.reset();
      ShowWizardPage(session, kPortPage);
      return;
    default:
      return;
  }
}

void WizardBack(Session& session) {
  if (session.state.wizardState != kStateOperator) return;
  session.state.wizardState = kStatePort;
  ShowWizardPage(session, kPortPage);
}

}  // namespace velunor
