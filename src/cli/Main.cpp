// velunor-updater-cli: the update wizard in a terminal, on the same core as the desktop.

#include <unistd.h>

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunRecord.h"
#include "app/ServiceDownload.h"
#include "app/Verify.h"
#include "app/Wizard.h"
#include "app/WizardDialogs.h"
#include "app/WizardPages.h"
#include "cli/CliOptions.h"
#include "cli/RunEndings.h"
#include "cli/TerminalDesktop.h"
#include "core/ControlIds.h"
#include "core/Latin1.h"
#include "core/LineCapture.h"
#include "core/Session.h"
#include "core/Version.h"
#include "log/EventLog.h"
#include "log/Settings.h"
#include "platform/CaptureFile.h"
#include "platform/NativePlatform.h"

namespace velunor::cli {
namespace {

constexpr int kExitSucceeded = 0;
constexpr int kExitNotComplete = 1;
constexpr int kExitUsage = 2;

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

  if (state.wizardState == WizardState::Operator) {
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

  if (state.wizardState == WizardState::Ready) {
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
  if (!state.reportPath.empty()) desktop.Print("Report: " + state.reportPath);
  ended(succeeded ? kExitSucceeded : kExitNotComplete);
  if (state.wizardState == WizardState::Finished) {
    desktop.Mute();
    WizardNext(session);   // Finish: the port is closed
  }
  return succeeded ? kExitSucceeded : kExitNotComplete;
}

int Run(int argc, char** argv) {
  const CliParseResult parsed = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "velunor-updater-cli: " << parsed.error << "\n"
              << "Try 'velunor-updater-cli --help' for more information.\n";
    return kExitUsage;
  }
  const CliOptions& options = parsed.options;
  if (options.help) {
    std::cout << CliHelpText();
    return kExitSucceeded;
  }
  if (options.version) {
    std::cout << "velunor-updater-cli " << GetVersionString() << "\n";
    return kExitSucceeded;
  }

  NativeClock clock;
  const std::unique_ptr<SettingsStore> settings = NativeSettingsStore();
  NativePortOpener systemPorts;
  std::optional<CaptureFile> captureFile;
  std::optional<CapturingPortOpener> capturingPorts;
  if (options.capture) {
    captureFile.emplace(*options.capture);
    if (!captureFile->ok()) {
      std::cerr << "velunor-updater-cli: cannot write " << *options.capture << ": "
                << captureFile->error() << "\n";
      return kExitUsage;
    }
    capturingPorts.emplace(systemPorts, clock, *captureFile);
  }
  NotingPortOpener ports(capturingPorts ? static_cast<PortOpener&>(*capturingPorts)
                                        : static_cast<PortOpener&>(systemPorts));
  NativeFileStore files;
  Session session(clock, *settings, ports, files, NativePlatform());
  WizardDialogs dialogs(session);
  session.AttachDialogs(dialogs);
  // The port list alone goes to standard output; the window's texts are not shown then.
  std::ostringstream unshown;
  TerminalDesktop desktop(std::cin, options.listPorts ? static_cast<std::ostream&>(unshown) : std::cout,
                          !options.listPorts && isatty(STDOUT_FILENO) != 0);
  desktop.SetEchoAnswers(isatty(STDIN_FILENO) == 0);
  session.AttachDesktop(desktop);

  SessionState& state = session.state;
  state.logToFile = options.log;
  state.productionMode = options.production;
  state.assignSerial = options.assignSerial;
  state.overwriteSettings = !options.keepSettings;

  InitMainWindow(session);
  if (options.listPorts) {
    for (const auto& name : desktop.PortListItems()) std::cout << name << "\n";
    return kExitSucceeded;
  }
  // From here on a port that does not open is reported on the screen with its reason and
  // hint, not only in the log.
  ports.Listen([&desktop](const std::string& name, const std::string& reason) {
    desktop.Print("Cannot Open " + name + "! " + reason);
  });
  int status = kExitNotComplete;
  if (options.download) {
    status = RunDownload(session, desktop, ports, *options.port);
  } else if (options.verify) {
    status = RunVerify(session, desktop, options);
  } else {
    status = RunWizard(session, desktop, ports, options);
  }
  FinishOpenRun(session, kNotCompleteHeading);
  CloseLogFile(session);
  if (!state.runRecordProblem.empty()) {
    std::cerr << "velunor-updater-cli: " << state.runRecordProblem << "\n";
  }
  if (options.json && !state.runRecord.empty()) std::cout << state.runRecord << "\n";
  return status;
}

}  // namespace
}  // namespace velunor::cli

int main(int argc, char** argv) { return velunor::cli::Run(argc, argv); }
