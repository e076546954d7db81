#include "cli/RunRoads.h"

#include "app/ServiceDownload.h"
#include "app/Verify.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "cli/RunEndings.h"
#include "cli/TerminalDesktop.h"
#include "core/ControlIds.h"
#include "core/Latin1.h"
#include "core/Session.h"
#include "log/Settings.h"

namespace velunor::cli {

int RunDownload(Session& session, TerminalDesktop& desktop, const NotingPortOpener& ports,
                const std::string& port) {
  const bool succeeded = RunServiceDownload(session, port);
  desktop.Print(DownloadEndingLine(succeeded, session.platform.rootFolder + "data.upd",
                                   ports.lastRefusal()));
  return succeeded ? kExitSucceeded : kExitNotComplete;
}

int RunVerify(Session& session, TerminalDesktop& desktop, const CliOptions& options) {
  if (options.port) desktop.SetPortBoxText(Utf8ToLatin1(*options.port));
  desktop.Print("Port: " + desktop.PortBoxText());
  return VerifyExitStatus(VerifyProgram(session, desktop.PortBoxText(), *options.verify));
}

int RunWizard(Session& session, TerminalDesktop& desktop, const NotingPortOpener& ports,
              const CliOptions& options) {
  SessionState& state = session.state;
  WizardEnd end;
  auto ended = [&](int status) {
    end.succeeded = UpdateSucceeded(session);
    end.portRefusal = ports.lastRefusal();
    end.lastErrorBox = desktop.lastErrorBox();
    desktop.Print(WizardEndingLine(state, end));
    return status;
  };
  if (options.port) desktop.SetPortBoxText(Utf8ToLatin1(*options.port));
  desktop.Print("Port: " + desktop.PortBoxText());
  WizardNext(session);

  if (state.wizard.wizardState == WizardState::Operator) {
    if (options.operatorName) {
      desktop.SetPortBoxText(Utf8ToLatin1(*options.operatorName));
    } else {
      std::string known;
      for (const auto& name : desktop.PortListItems()) known += (known.empty() ? "" : ", ") + name;
      if (!known.empty()) desktop.Print("Known operators: " + known);
      const auto typed = desktop.ReadAnswer("Operator name [" + desktop.PortBoxText() + "]: ");
      if (!typed) {
        end.cancelled = true;
        return ended(kExitNotComplete);
      }
      if (!typed->empty()) desktop.SetPortBoxText(*typed);
    }
    WizardNext(session);
  }

  if (state.wizard.wizardState == WizardState::Ready) {
    for (;;) {
      const auto answer = desktop.ReadAnswer("Transfer the program to the PLC? (t = transfer, c = cancel): ");
      if (!answer || *answer == "c" || *answer == "cancel") {
        end.cancelled = true;
        return ended(kExitNotComplete);
      }
      if (*answer == "t" || *answer == "transfer") break;
      desktop.Print("Please answer t or c.");
    }
    end.transferStarted = true;
    WizardNext(session);
  }

  const bool succeeded = UpdateSucceeded(session);
  if (!state.report.reportPath.empty()) desktop.Print("Report: " + state.report.reportPath);
  ended(succeeded ? kExitSucceeded : kExitNotComplete);
  if (state.wizard.wizardState == WizardState::Finished) {
    desktop.Mute();
    WizardNext(session);   // Finish: the port is closed
  }
  return succeeded ? kExitSucceeded : kExitNotComplete;
}

int ListPorts(TerminalDesktop& desktop, PortOpener& ports, std::ostream& out) {
  const std::vector<std::string> names = desktop.PortListItems();
  if (names.size() == 1 && names[0] == kNoFreePorts) {
    const std::string status = desktop.ElementText(ctl::kStatusLine);
    out << (status.starts_with(kNoFreePorts) ? status : names[0]) << "\n";
    return kExitSucceeded;
  }
  for (const auto& name : names) {
    const std::string about = ports.Describe(name);
    out << name << (about.empty() ? "" : "\t" + about) << "\n";
  }
  return kExitSucceeded;
}

void PrintRunRecord(const SessionState& state, const CliOptions& options, std::ostream& out,
                    std::ostream& errors) {
  if (!state.record.runRecordProblem.empty()) errors << "velunor-updater-cli: " << state.record.runRecordProblem << "\n";
  if (options.json && !state.record.runRecord.empty()) out << state.record.runRecord << "\n";
}

}  // namespace velunor::cli
