#include "cli/TerminalRun.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/ExitStatus.h"
#include "app/Interruption.h"
#include "app/RunRecord.h"
#include "app/WizardPages.h"
#include "cli/RunEndings.h"
#include "cli/RunRoads.h"
#include "cli/TerminalDesktop.h"
#include "core/Session.h"
#include "launch/Run.h"
#include "platform/InterruptSignals.h"

namespace velunor::cli {

int RunTerminal(const CliOptions& options, const StopRequest& interrupts) {
  // The port list alone goes to standard output, and with --json=only the record alone; the
  // window's texts are not shown then. With --download - standard output takes the program
  // and the texts go to standard error.
  const bool programToStdout = options.downloadFile && *options.downloadFile == kStandardOutputName;
  std::ostringstream unshown;
  std::ostream& texts = options.listPorts || options.jsonOnly ? static_cast<std::ostream&>(unshown)
                        : programToStdout                     ? std::cerr
                                                              : std::cout;
  // Failures' reasons, warnings and a failing run's last line go to standard error
  // (cli/OutputStreams.h); progress is a bar where the texts go to a terminal, else a line a
  // tenth on standard error.
  TerminalDesktop desktop(std::cin, texts, false);
  if (!options.listPorts && !options.jsonOnly) desktop.SetErrorOutput(std::cerr);
  const Quietness quietness = QuietnessOf(options);
  if (!options.listPorts && !options.jsonOnly && quietness == Quietness::Normal) {
    const bool textsOnTerminal = isatty(programToStdout ? STDERR_FILENO : STDOUT_FILENO) != 0;
    desktop.SetProgressOutput(textsOnTerminal ? texts : std::cerr,
                              textsOnTerminal ? ProgressStyle::Bar : ProgressStyle::Lines);
  }
  desktop.SetEchoAnswers(isatty(STDIN_FILENO) == 0);
  desktop.SetQuietness(quietness);
  desktop.SetPreAnswers(options.answers);
  std::optional<NotingPortOpener> ports;
  RunSetup setup = SetupFromOptions(options);
  setup.echoLog = false;   // the terminal shows the log lines itself, between its own
  desktop.SetStopRequest(interrupts);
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
  desktop.SetLanguage(LanguageOf(session.state.options));
  if (options.verbose && !options.jsonOnly) {
    session.logWatcher = [&desktop](const std::string& line) { desktop.ShowLogLine(line); };
  }

  InitMainWindow(session);
  // A settings path that is not a plain file is said once, on a line of its own; the run
  // goes on without keeping its settings.
  const std::string settingsProblem = session.state.report.settingsProblem;
  if (!settingsProblem.empty()) std::cerr << "velunor-updater-cli: " << settingsProblem << "\n";
  if (options.listPorts) return ListPorts(desktop, *ports, std::cout);
  // From here on a port that does not open is reported on the screen with its reason and
  // hint, not only in the log.
  ports->Listen([&desktop](const std::string& name, const std::string& reason) {
    desktop.PrintError("Cannot Open " + name + "! " + reason);
  });
  ports->ListenNotes([&desktop](const std::string& name, const std::string& note) {
    desktop.PrintError(name + ": " + note);
  });
  const int roadStatus = options.download ? RunDownload(session, desktop, *ports, options, std::cout)
                         : options.verify ? RunVerify(session, desktop, options)
                         : options.restore ? RunRestore(session, desktop, options)
                                          : RunWizard(session, desktop, *ports, options);
  run->Close();
  if (session.state.report.settingsProblem != settingsProblem && !session.state.report.settingsProblem.empty()) {
    std::cerr << "velunor-updater-cli: " << session.state.report.settingsProblem << "\n";
  }
  const char* kind = options.download  ? kRunDownload
                     : options.verify  ? kRunVerify
                     : options.restore ? kRunRestore
                                       : kRunUpdate;
  const int status = EndProgram(session.state, desktop, roadStatus, interrupts.Signal(), kind);
  PrintRunRecord(session.state, options, programToStdout ? std::cerr : std::cout, std::cerr);
  return status;
}

}  // namespace velunor::cli
