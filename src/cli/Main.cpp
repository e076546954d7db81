// velunor-updater-cli: the update wizard in a terminal, on the same core as the desktop.
// The command line, one Run on this machine's clock, ports and settings with the terminal as
// its desktop, and one of its roads (cli/RunRoads.h).

#include <unistd.h>

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Interruption.h"
#include "app/RunRecord.h"
#include "app/WizardPages.h"
#include "cli/CliOptions.h"
#include "cli/RunEndings.h"
#include "cli/RunRoads.h"
#include "cli/TerminalDesktop.h"
#include "core/Session.h"
#include "core/Version.h"
#include "launch/Run.h"
#include "platform/InterruptSignals.h"

int main(int argc, char** argv) {
  using namespace velunor;
  using namespace velunor::cli;
  const CliParseResult parsed = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "velunor-updater-cli: " << parsed.error << "\n"
              << "Try 'velunor-updater-cli --help' for more information.\n";
    return kExitUsage;
  }
  const CliOptions& options = parsed.options;
  if (options.help || options.version) {
    std::cout << (options.help ? CliHelpText() : "velunor-updater-cli " + GetVersionString() + "\n");
    return kExitSucceeded;
  }

  // SIGINT, SIGTERM and SIGHUP end the run at the line's next safe point; a second one at once.
  InterruptSignals interrupts;
  // The port list alone goes to standard output; the window's texts are not shown then.
  std::ostringstream unshown;
  TerminalDesktop desktop(std::cin, options.listPorts ? static_cast<std::ostream&>(unshown) : std::cout,
                          !options.listPorts && isatty(STDOUT_FILENO) != 0);
  desktop.SetEchoAnswers(isatty(STDIN_FILENO) == 0);
  desktop.SetStopRequest(interrupts);
  std::optional<NotingPortOpener> ports;
  RunSetup setup = SetupFromOptions(options);
  setup.assignSerial = options.assignSerial;
  setup.stop = &interrupts;
  setup.wrapPorts = [&ports](PortOpener& line) -> PortOpener& { return ports.emplace(line); };
  const std::string capturePath = setup.capturePath;
  std::string captureError;
  const std::unique_ptr<Run> run = Run::Open(std::move(setup), captureError);
  if (!run) {
    std::cerr << "velunor-updater-cli: cannot write " << capturePath << ": " << captureError << "\n";
    return kExitUsage;
  }
  Session& session = run->session();
  session.AttachDesktop(desktop);

  InitMainWindow(session);
  // A settings path that is not a plain file is said once, on a line of its own; the run
  // goes on without keeping its settings.
  const std::string settingsProblem = session.state.report.settingsProblem;
  if (!settingsProblem.empty()) std::cerr << "velunor-updater-cli: " << settingsProblem << "\n";
  if (options.listPorts) return ListPorts(desktop, std::cout);
  // From here on a port that does not open is reported on the screen with its reason and
  // hint, not only in the log.
  ports->Listen([&desktop](const std::string& name, const std::string& reason) {
    desktop.Print("Cannot Open " + name + "! " + reason);
  });
  const int status = options.download ? RunDownload(session, desktop, *ports, *options.port)
                     : options.verify ? RunVerify(session, desktop, options)
                                      : RunWizard(session, desktop, *ports, options);
  run->Close();
  if (session.state.report.settingsProblem != settingsProblem && !session.state.report.settingsProblem.empty()) {
    std::cerr << "velunor-updater-cli: " << session.state.report.settingsProblem << "\n";
  }
  const int signal = interrupts.Signal();
  if (signal != 0) {
    const char* kind = options.download ? kRunDownload : options.verify ? kRunVerify : kRunUpdate;
    desktop.PrintLast(InterruptionLine(session.state, kind));
  }
  PrintRunRecord(session.state, options, std::cout, std::cerr);
  return signal != 0 ? InterruptSignals::ExitStatus(signal) : status;
}
