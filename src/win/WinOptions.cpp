#include "win/WinOptions.h"

#include <windows.h>

namespace velunor::win {

std::string WinHelpText() {
  return R"(Usage: velunor-updater [--port NAME] [--log] [--production] [--keep-settings]
                       [--no-retry] [--capture FILE] [--version] [--help]

The desktop wizard that rewrites the program of the instrument's PLC over a serial line.
velunor-updater-cli is the same wizard in a command prompt.

Options:
  --port NAME       serial port preselected on the first page (COM1, \\.\COM12)
  --log             write the log file (the Options window's "Write log")
  --production      production mode: configuration, serial number, report
  --keep-settings   keep the instrument's settings (carry-over mode); by default the
                    COD file's settings replace them
  --no-retry        the single pass: no failed read-back or program write is repeated
  --capture FILE    record the line into FILE (also VELUNOR_CAPTURE)
  --version         print the version and exit
  --help            print this help and exit
)";
}

std::string WinUsageErrorText(const std::string& error) {
  return "velunor-updater: " + error + "\r\nTry 'velunor-updater --help' for more information.";
}

void WriteToParentConsole(const std::string& text) {
  AttachConsole(ATTACH_PARENT_PROCESS);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

}  // namespace velunor::win
