#include "win/WinOptions.h"

#include <windows.h>

namespace velunor::win {

std::string WinHelpText() {
  return R"(Usage: velunor-updater [-p|--port NAME] [--log] [--production]
         [--keep-settings] [--no-retry] [--attempts N] [--capture FILE]
         [--lang en|de] [-q|--quiet] [-v|--verbose] [--version] [-h|--help]

The desktop wizard that rewrites the program of the instrument's PLC over a
serial line. velunor-updater-cli is the same wizard in a command prompt.

Options:
  -p, --port NAME   serial port preselected on the first page (COM1, \\.\COM12)
  --log             write the log file (the Options window's "Write log")
  --production      production mode: configuration, serial number, report
  --keep-settings   keep the instrument's settings (carry-over mode); by
                    default the COD file's settings replace them
  --no-retry        the single pass: no failed read-back or program write is
                    repeated
  --attempts N      program writes a run makes at most, 1 to 10 (default 3,
                    or the Options window's "Write attempts")
  --capture FILE    record the line into FILE (also VELUNOR_CAPTURE)
  --lang en|de      the language of the windows (else the Options window's
                    choice, else the user's display language); the log and
                    the records stay English
  -q, --quiet       show nothing but errors
  -v, --verbose     each log event on standard error as it happens
  --version         print the version and exit
  -h, --help        print this help and exit

Exit status: that of the last run's outcome when the window is closed, as
velunor-updater-cli --help lists them (0 ok, 1 not-complete, 3 cancelled,
4 no-port, 5 no-communication, ...); 0 when no run was made, 2 for wrong usage.

Ports: COM1 to COM9, and \\.\COM10 to \\.\COM40. The log updater.log and
data.upd go to C:\ when a file can be created there, else to
%LOCALAPPDATA%\Velunor\VelunorUpdater\ (VELUNOR_ROOT names another folder).
Model folders and reports lie beside the program, or in that per-user folder
when the program's folder cannot be written. Settings are in the registry under
HKEY_CURRENT_USER\Software\Velunor\VelunorUpdater. "About...", "Options...",
"Verify...", "Restore..." and "Station..." are under the Menu button (Alt+M).
)";
}

std::string WinUsageErrorText(const std::string& error) {
  // The error "unknown argument: --json" gives "velunor-updater: unknown argument: --json" with
  // the hint on a second line.
  return "velunor-updater: " + error + "\r\nTry 'velunor-updater --help' for more information.";
}

void WriteToParentConsole(const std::string& text) {
  // Has to come before GetStdHandle, which may have no usable handle until a console is attached.
  // The result is not needed: output redirected to a file or pipe works without a console, and
  // with neither the write simply fails.
  AttachConsole(ATTACH_PARENT_PROCESS);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

}  // namespace velunor::win
