// velunor-updater-cli: the update wizard in a terminal, on the same core as the desktop.
// The command line, one Run on this machine's clock, ports and settings with the terminal as
// its desktop, and one of its roads (cli/RunRoads.h); the exit status is that of the run's
// outcome (app/ExitStatus.h).

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/ExitStatus.h"
#include "app/Interruption.h"
#include "app/RunRecord.h"
#include "app/WizardPages.h"
#include "cli/CliOptions.h"
#include "cli/RunEndings.h"
#include "cli/RunRoads.h"
#include "cli/StationTerminal.h"
#include "cli/TerminalDesktop.h"
#include "core/Latin1.h"
#include "core/Session.h"
#include "core/Version.h"
#include "launch/Run.h"
#include "update/ProgramPath.h"
#ifdef _WIN32
#include "platform/win32/Win32Console.h"
#endif
#include "platform/InterruptSignals.h"

int main(int argc, char** argv) {
  using namespace velunor;
  using namespace velunor::cli;
#ifdef _WIN32
  // Windows hands a program its words and typed lines in its own code pages: they are read
  // wide and the console written wide, so the terminal front end sees UTF-8 as on POSIX.
  (void)argc;
  (void)argv;
  const Utf8Console console;
  const std::vector<std::string> arguments = CommandLineArguments();
#else
  const std::vector<std::string> arguments(argv + 1, argv + argc);
#endif
  const CliParseResult parsed = ParseCliOptions(arguments);
  auto usageError = [](const std::string& problem) {
    std::cerr << "velunor-updater-cli: " << problem << "\n"
              << "Try 'velunor-updater-cli --help' for more information.\n";
    return kExitUsage;
  };
  if (!parsed.error.empty()) return usageError(parsed.error);
  const CliOptions& options = parsed.options;
  if (options.help || options.version) {
    std::cout << (options.help ? CliHelpText() : "velunor-updater-cli " + GetVersionString() + "\n");
    return kExitOk;
  }
  // A program file that cannot be read is known before the line is touched.
  std::error_code noFile;
  if (options.codFile && (!std::filesystem::is_regular_file(FileSystemPath(*options.codFile), noFile) ||
                          !std::ifstream(FileSystemPath(*options.codFile), std::ios::binary))) {
    return usageError("--cod " + *options.codFile + ": the file cannot be read");
  }

  if (options.freeSerial) return FreeSerialCli(options, std::cout, std::cerr);

  // SIGINT, SIGTERM and SIGHUP end the run at the line's next safe point; a second one at once.
  InterruptSignals interrupts;
  if (options.station) return RunStationCli(options, interrupts, std::cin, std::cout, isatty(STDOUT_FILENO) != 0);
  // The port list alone goes to standard output, and with --json=only the record alone; the
  // window's texts are not shown then. With --download - standard output takes the program
  // and the texts go to standard error.
  const bool programToStdout = options.downloadFile && *options.downloadFile == kStandardOutputName;
  std::ostringstream unshown;
  std::ostream& texts = options.listPorts || options.jsonOnly ? static_cast<std::ostream&>(unshown)
                        : programToStdout                     ? std::cerr
                                                              : std::cout;
  TerminalDesktop desktop(std::cin, texts, false);
  if (!options.listPorts && !options.jsonOnly && !options.quiet) {
    desktop.SetProgressOutput(std::cerr, isatty(STDERR_FILENO) != 0 ? ProgressStyle::Bar : ProgressStyle::Lines);
  }
  desktop.SetEchoAnswers(isatty(STDIN_FILENO) == 0);
  desktop.SetQuiet(options.quiet);
  desktop.SetPreAnswers(options.answers);
  std::optional<NotingPortOpener> ports;
  RunSetup setup = SetupFromOptions(options);
  setup.assignSerial = options.assignSerial;
  setup.verifyAfter = options.verifyAfter;
  setup.skipIdentical = options.skipIdentical;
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
  if (options.verbose && !options.jsonOnly) {
    session.logWatcher = [&desktop](const std::string& line) { desktop.ShowLogLine(line); };
  }
  if (options.codFile) session.state.options.namedCodFile = Utf8ToLatin1(*options.codFile);

  InitMainWindow(session);
  // A settings path that is not a plain file is said once, on a line of its own; the run
  // goes on without keeping its settings.
  const std::string settingsProblem = session.state.report.settingsProblem;
  if (!settingsProblem.empty()) std::cerr << "velunor-updater-cli: " << settingsProblem << "\n";
  if (options.listPorts) return ListPorts(desktop, *ports, std::cout);
  // From here on a port that does not open is reported on the screen with its reason and
  // hint, not only in the log.
  ports->Listen([&desktop](const std::string& name, const std::string& reason) {
    desktop.Print("Cannot Open " + name + "! " + reason);
  });
  ports->ListenNotes([&desktop](const std::string& name, const std::string& note) {
    desktop.Print(name + ": " + note);
  });
  const int roadStatus = options.download ? RunDownload(session, desktop, *ports, options, std::cout)
                         : options.verify ? RunVerify(session, desktop, options)
                         : options.restore ? RunRestore(session, desktop, options)
                                          : RunWizard(session, desktop, *ports, options);
  run->Close();
  if (session.state.report.settingsProblem != settingsProblem && !session.state.report.settingsProblem.empty()) {
    std::cerr << "velunor-updater-cli: " << session.state.report.settingsProblem << "\n";
  }
  const int signal = interrupts.Signal();
  if (signal != 0) {
    const char* kind = options.download  ? kRunDownload
                       : options.verify  ? kRunVerify
                       : options.restore ? kRunRestore
                                         : kRunUpdate;
    desktop.PrintLast(InterruptionLine(session.state, kind));
  }
  PrintRunRecord(session.state, options, programToStdout ? std::cerr : std::cout, std::cerr);
  return signal != 0 ? InterruptSignals::ExitStatus(signal) : ProgramExitStatus(session.state, desktop, roadStatus);
}
