#include "app/Wizard.h"

#include <string>

#include "app/RunRecord.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "core/Session.h"
#include "core/TypedText.h"
#include "core/SettingNames.h"
#include "core/TextCase.h"
#include "image/ProductionRecord.h"
#include "log/Settings.h"
#include "update/PrepareUpdate.h"
#include "update/RunEnding.h"
#include "update/RunOutcome.h"
#include "update/TransferProgram.h"

namespace velunor {

namespace {

// A road that ends before the update is complete leaves no sign of work still going on. A
// status text of a step under way ("Detecting serial number...") is cleared, with the bar,
// while a text that says how it ended ("User break", "Update complete. PLC needs reboot")
// stays, and so does a bar the transfer filled. A stopped preparation always empties the bar.
void ClearSignsOfWork(Session& session, Desktop& desktop, bool preparation) {
  std::string& status = session.state.report.statusText;
  const bool underWay = status.size() >= 3 && status.compare(status.size() - 3, 3, "...") == 0;
  if (underWay) {
    status.clear();
    desktop.SetElementText(ctl::kStatusLine, "");
  }
  if (underWay || preparation) {
    session.state.report.progressPosition = 0;
    desktop.SetProgressPosition(0);
  }
}

// The finished page says how the run ended, where the port page had its prompt: the cause,
// the PLC's state and the next step of a run that did not succeed, and any file of the run
// that could not be written. It stays there once the boxes are closed.
void ShowEnding(Session& session, Desktop& desktop) {
  std::string statement = EndingStatement(UpdateEnding(session.state), session.state);
  if (!session.state.record.runRecordProblem.empty()) {
    statement += (statement.empty() ? "" : " ") + session.state.record.runRecordProblem + ".";
  }
  if (statement.empty()) return;
  desktop.SetElementText(ctl::kPrompt, statement);
  desktop.ShowElement(ctl::kPrompt, true);
}

void RunPreparation(Session& session, Desktop& desktop) {
  SessionState& state = session.state;
  desktop.EnableElement(ctl::kNext, false);
  desktop.SetProgressRange(0, 300);
  desktop.ShowElement(ctl::kPortBox, false);
  desktop.ShowElement(ctl::kPrompt, false);
  desktop.ShowElement(ctl::kProgressBar, true);
  BeginRun(session);
  if (PrepareUpdate(session)) {
    state.wizard.wizardState = WizardState::Ready;
    ShowWizardPage(session, WizardPage::Transfer);
    desktop.ShowMainWindow(true);
    return;
  }
  desktop.ShowMainWindow(true);
  ClearSignsOfWork(session, desktop, true);
  desktop.SetElementText(ctl::kNext, kFinishCaption);
  desktop.EnableElement(ctl::kNext, true);
  const char* heading =
      state.record.runOutcome == outcome::kAlreadyCurrent ? kAlreadyCurrentHeading : kNotCompleteHeading;
  desktop.SetElementText(ctl::kHeading, heading);
  state.wizard.wizardState = WizardState::Finished;
  FinishRun(session, {kRunUpdate, heading, state.record.runOutcome, false});
  ShowEnding(session, desktop);
}

void RunTransfer(Session& session, Desktop& desktop) {
  SessionState& state = session.state;
  desktop.ShowElement(ctl::kProgressBar, true);
  desktop.ShowElement(ctl::kChangeListBox, false);
  desktop.ShowElement(ctl::kViewReport, false);
  TransferProgram(session);
  KeepPendingReport(session);
  desktop.ShowMainWindow(true);
  // A write the PLC did not take leaves no bar that looks like a program sent.
  if (!state.record.updateSucceeded) {
    ClearSignsOfWork(session, desktop, state.record.runOutcome == outcome::kWriteError);
  }
  desktop.SetElementText(ctl::kNext, kFinishCaption);
  desktop.EnableElement(ctl::kNext, true);
  const char* heading = state.record.updateSucceeded ? kSuccessHeading : kNotCompleteHeading;
  desktop.SetElementText(ctl::kHeading, heading);
  if (state.options.productionMode && !state.report.reportPath.empty()) {
    desktop.ShowElement(ctl::kViewReport, true);
  }
  desktop.RepaintMainWindow();
  state.wizard.wizardState = WizardState::Finished;
  FinishRun(session, {kRunUpdate, heading, state.record.runOutcome, true});
  ShowEnding(session, desktop);
}

void TakeOperator(Session& session, Desktop& desktop, const std::string& answer) {
  SessionState& state = session.state;
  state.wizard.operatorName = answer.substr(0, kOperatorNameCapacity);
  WriteSetting(session, setting::kLastOperator, state.wizard.operatorName);
  for (const std::string& listed : desktop.PortListItems()) {
    if (EqualsNoCase(listed, state.wizard.operatorName)) return;
  }
  const int index = desktop.AddPortListItem(state.wizard.operatorName);
  WriteSetting(session, setting::Operator(index), state.wizard.operatorName);
}

// Next on the current page; `answer` is what the port or operator page takes.
void Next(Session& session, Desktop& desktop, const std::string& answer) {
  SessionState& state = session.state;
  switch (state.wizard.wizardState) {
    case WizardState::Port:
      state.link.portName = FirstCharacters(answer, kPortNameCapacity);
      WriteSetting(session, setting::kLastPort, state.link.portName);
      if (state.options.productionMode) {
        state.wizard.wizardState = WizardState::Operator;
        ShowWizardPage(session, WizardPage::Operator);
        return;
      }
      state.wizard.wizardState = WizardState::Preparing;
      RunPreparation(session, desktop);
      return;
    case WizardState::Operator:
      TakeOperator(session, desktop, answer);
      desktop.EnableElement(ctl::kBack, false);
      state.wizard.wizardState = WizardState::Preparing;
      RunPreparation(session, desktop);
      return;
    case WizardState::Preparing:
      // Only reached inside the press that started the preparation; a press arriving
      // while it runs must not start a second one.
      return;
    case WizardState::Ready:
      RunTransfer(session, desktop);
      return;
    case WizardState::Finished:
      state.wizard.wizardState = WizardState::Port;
      state.record.fileProblems.clear();
      state.link.portHandle.reset();
      ShowWizardPage(session, WizardPage::Port);
      return;
    default:
      return;
  }
}

}  // namespace

void WizardNext(Session& session) {
  Desktop& desktop = session.desktop();
  const WizardState page = session.state.wizard.wizardState;
  const bool asks = page == WizardState::Port || page == WizardState::Operator;
  Next(session, desktop, asks ? desktop.PortBoxText() : std::string());
}

void WizardNextWith(Session& session, const std::string& answer) {
  Desktop& desktop = session.desktop();
  const WizardState page = session.state.wizard.wizardState;
  if (page == WizardState::Port || page == WizardState::Operator) desktop.SetPortBoxText(answer);
  Next(session, desktop, answer);
}

bool UpdateSucceeded(const Session& session) {
  return session.state.wizard.wizardState == WizardState::Finished && session.state.record.updateSucceeded;
}

void WizardBack(Session& session) {
  if (session.state.wizard.wizardState != WizardState::Operator) return;
  session.state.wizard.wizardState = WizardState::Port;
  ShowWizardPage(session, WizardPage::Port);
}

}  // namespace velunor
