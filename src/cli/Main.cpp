// velunor-updater-cli: the update wizard in a terminal, on the same core as the desktop.
// The command line, then a station (cli/StationTerminal.h) or one run with the terminal as
// its desktop (cli/TerminalRun.h); the exit status is that of the run's outcome
// (app/ExitStatus.h).

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/ExitStatus.h"
#include "cli/CliOptions.h"
#include "cli/StationTerminal.h"
#include "cli/TerminalRun.h"
#include "core/Catalog.h"
#include "core/TypedText.h"
#include "core/Version.h"
#include "platform/NativePlatform.h"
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
    // The help in --lang's language, else the system's: the stored choice is not read, so the
    // manual pages made from it in the C locale are English.
    const Language language = options.run.language.value_or(NativeSystemLanguage());
    std::cout << (options.help ? TextToUtf8(ShownText(language, CliHelpText()))
                               : "velunor-updater-cli " + GetVersionString() + "\n");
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
  if (options.station) return RunStationCli(options, interrupts, std::cin, std::cout, std::cerr, isatty(STDOUT_FILENO) != 0);
  return RunTerminal(options, interrupts);
}
