#include "app/WizardPages.h"

#include <cctype>
#include <memory>

#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "core/Session.h"
#include "core/SettingNames.h"
#include "core/TextCase.h"
#include "core/Version.h"
#include "log/EventLog.h"
#include "image/SerialPatch.h"
#include "log/LogKeys.h"
#include "log/Settings.h"

namespace velunor {

namespace {

constexpr std::size_t kLastPortCapacity = 255;       // with its terminator
constexpr std::size_t kOperatorCapacity = 254;       // with its terminator
constexpr std::size_t kLastOperatorCapacity = 255;   // with its terminator

// Index of the first entry that begins with `prefix` (case-insensitive), or -1.
int FindPrefixed(const std::vector<std::string>& items, std::string_view prefix) {
  // An empty prefix matches the first entry, so a setting that reads back empty yields 0 for a
  // non-empty list. With "COM3" and "COM4" listed, "com4" yields 1.
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (StartsWithNoCase(items[k], prefix)) return static_cast<int>(k);
  }
  return -1;
}

void FillPortList(Session& session, Desktop& desktop) {
  desktop.ClearPortList();
  std::vector<std::string> listed;
  const std::vector<std::string> candidates = session.ports.CandidatePorts();
  for (const std::string& name : candidates) {
    if (!session.ports.Offerable(name)) continue;
    desktop.AddPortListItem(name);
    listed.push_back(name);
  }
  session.state.link.offeredPorts = listed;
  if (listed.empty()) {
    desktop.AddPortListItem(kNoFreePorts);
    listed.emplace_back(kNoFreePorts);
    // The status line says why where the platform can tell (no device, no permission).
    const std::string why = session.ports.NoPortsReason(candidates);
    if (!why.empty()) {
      LogEvent(session, EV_INFO, kNoFreePorts, why);
      desktop.SetElementText(ctl::kStatusLine, std::string(kNoFreePorts) + " " + why);
    }
  }
  const std::string lastPort = ReadSetting(session, setting::kLastPort, kLastPortCapacity);
  const int found = FindPrefixed(listed, lastPort);
  desktop.SelectPortListItem(found >= 0 ? found : 0);
}

void ShowPortPage(Session& session, Desktop& desktop, bool firstLayout) {
  desktop.EnableElement(ctl::kBack, false);
  desktop.SetElementText(ctl::kPrompt, firstLayout ? kConverterWarningPrompt : kPortPrompt);
  desktop.ShowElement(ctl::kProgressBar, false);
  desktop.ShowElement(ctl::kPortBox, true);
  desktop.ShowElement(ctl::kPrompt, true);
  desktop.ShowElement(ctl::kChangeListBox, false);
  desktop.ShowElement(ctl::kViewReport, false);
  desktop.SetElementText(ctl::kNext, kNextText);
  desktop.SetElementText(ctl::kHeading, WelcomeHeading());
  desktop.SetElementText(ctl::kStatusLine, kPortPageStatus);
  // Must come after the status text is set: with no free port, FillPortList may replace that text
  // with the reason.
  FillPortList(session, desktop);
}

void ShowOperatorPage(Session& session, Desktop& desktop) {
  // What an earlier action ended with ("Download complete", "Verify: identical") is not
  // this page's news.
  session.state.report.statusText.clear();
  desktop.SetElementText(ctl::kStatusLine, "");
  desktop.EnableElement(ctl::kBack, true);
  desktop.SetElementText(ctl::kPrompt, kOperatorPrompt);
  desktop.ClearPortList();
  desktop.SetPortBoxText("");
  std::vector<std::string> names;
  // Operators are read from number 0 up to the first empty one, so a gap in the numbering hides
  // every name after it.
  for (int n = 0;; ++n) {
    std::string name = ReadSetting(session, setting::Operator(n), kOperatorCapacity);
    if (name.empty()) break;
    desktop.AddPortListItem(name);
    // The name is moved from here, so it has to be added to the box first.
    names.push_back(std::move(name));
  }
  const std::string last = ReadSetting(session, setting::kLastOperator, kLastOperatorCapacity);
  const int found = FindPrefixed(names, last);
  // Unlike the port page there is no fallback to entry 0: a last operator that matches no name
  // leaves the box empty for typing.
  if (found >= 0) desktop.SelectPortListItem(found);
}

void ShowTransferPage(Session& session, Desktop& desktop) {
  LogEvent(session, EV_INFO, key::kTitle, "Ready To Update PLC Program");
  LogEvent(session, EV_INFO, key::kMessage,
           "Check all COD file changes and click Next to continue or click Cancel to exit");
  desktop.ShowElement(ctl::kProgressBar, false);
  desktop.SetElementText(ctl::kChangeListBox, TransferPageList(session.state));
  desktop.ShowElement(ctl::kChangeListBox, true);
  desktop.SetElementText(ctl::kNext, kTransferCaption);
  // RunPreparation disabled Next before its work; without this the operator could not start the
  // transfer.
  desktop.EnableElement(ctl::kNext, true);
  // Only a report this run wrote can be viewed.
  if (session.state.options.productionMode && !session.state.report.reportPath.empty()) {
    desktop.ShowElement(ctl::kViewReport, true);
  }
}

}  // namespace

std::string MainWindowTitle() {
  return std::string(kAppTitle) + ". Version: " + GetVersionString();
}

std::string WelcomeHeading() { return "Welcome to " + std::string(kAppTitle) + "!"; }

void InitMainWindow(Session& session) {
  Desktop& desktop = session.desktop();
  desktop.SetWindowTitle(MainWindowTitle());
  desktop.SetElementText(ctl::kHeading, WelcomeHeading());
  desktop.SetProgressRange(0, 400);
  desktop.SetProgressPosition(0);
  ShowPortPage(session, desktop, true);
}

void ViewReport(Session& session) {
  // An empty path means there is no report to open, and the call does nothing.
  if (session.state.report.reportPath.empty()) return;
  session.desktop().OpenDocument(session.state.report.reportPath);
}

void ShowWizardPage(Session& session, WizardPage page) {
  Desktop& desktop = session.desktop();
  switch (page) {
    case WizardPage::Port:
      ShowPortPage(session, desktop, false);
      break;
    case WizardPage::Operator:
      ShowOperatorPage(session, desktop);
      break;
    case WizardPage::Transfer:
      ShowTransferPage(session, desktop);
      break;
    default:
      break;
  }
}

}  // namespace velunor
