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

#include "app/WizardPages.h"
#include "cli/CliOptions.h"
#include "cli/RunEndings.h"
#include "cli/RunRoads.h"
#include "cli/TerminalDesktop.h"
#include "core/Session.h"
#include "core/Version.h"
#include "launch/Run.h"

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

  // The port list alone goes to standard output; the window's texts are not shown then.
  std::ostringstream unshown;
  TerminalDesktop desktop(std::cin, options.listPorts ? static_cast<std::ostream&>(unshown) : std::cout,
                          !options.listPorts && isatty(STDOUT_FILENO) != 0);
  desktop.SetEchoAnswers(isatty(STDIN_FILENO) == 0);
  std::optional<NotingPortOpener> ports;
  RunSetup setup = SetupFromOptions(options);
  setup.assignSerial = options.assignSerial;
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
  if (options.listPorts) return ListPorts(desktop, *ports, std::cout);
  // From here on a port that does not open is reported on the screen with its reason and
  // hint, not only in the log.
  ports->Listen([&desktop](const std::string& name, const std::string& reason) {
    desktop.Print("Cannot Open " + name + "! " + reason);
  });
  const int status = options.download ? RunDownload(session, desktop, *ports, *options.port)
                     : options.verify ? RunVerify(session, desktop, options)
                                      : RunWizard(session, desktop, *ports, options);
  run->Close();
  PrintRunRecord(session.state, options, std::cout, std::cerr);
  return status;
}
