#include "gui/GuiOptions.h"

namespace velunor::gui {

std::vector<std::string> ArgumentsWithoutQtOptions(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    const bool ours = argument == "-h" || argument == "-p" || argument == "-q" || argument == "-v";
    // A lone "-" and anything starting with "--" pass through. For example, "-platform offscreen
    // -p COM3" leaves "-p" and "COM3".
    if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-' && !ours) {
      // The bound check covers a Qt option that comes last, with no value to skip.
      if (k + 1 < argc) ++k;
      continue;
    }
    arguments.push_back(argument);
  }
  return arguments;
}

std::string GuiHelpText() {
  return R"(Usage: velunor-updater [OPTION]...

The desktop wizard that rewrites the program of the instrument's PLC over a serial line.
Without a display, use velunor-updater-cli in a terminal.

Options:
  -p, --port NAME   serial port preselected on the first page
  --log             write the log file (the Options window's "Write log")
  --production      production mode: configuration, serial number, report
  --keep-settings   keep the instrument's settings (carry-over mode); by default the
                    COD file's settings replace them
  --no-retry        the single pass: no failed read-back or program write is repeated
  --attempts N      program writes a run makes at most, 1 to 10 (default 3, or the
                    Options window's "Write attempts")
  --capture FILE    record the line into FILE (also $VELUNOR_CAPTURE)
  --lang en|de      the language of the windows (else the Options window's choice, else
                    LC_ALL, LC_MESSAGES or LANG); the log and the records stay English
  -q, --quiet       print nothing but errors on the terminal
  -v, --verbose     print each log event on standard error as it happens
  --version         print the version and exit
  -h, --help        print this help and exit

Exit status: that of the last run's outcome when the window is closed, as
velunor-updater-cli --help lists them (0 ok, 1 not-complete, 3 cancelled, 4 no-port,
5 no-communication, ...); 0 when no run was made, 2 for wrong usage.
)";
}

std::string NoDisplayReason(const char* display, const char* waylandDisplay,
                            const char* qtPlatform) {
  // A variable that is set but empty counts as unset.
  auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  if (set(display) || set(waylandDisplay) || set(qtPlatform)) return {};
  return "velunor-updater: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
         "use velunor-updater-cli in a terminal";
}

}  // namespace velunor::gui
