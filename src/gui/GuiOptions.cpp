#include "gui/GuiOptions.h"

namespace velunor::gui {

GuiParseResult ParseGuiOptions(const std::vector<std::string>& arguments) {
  GuiParseResult result;
  GuiOptions& options = result.options;
  for (std::size_t k = 0; k < arguments.size() && result.error.empty(); ++k) {
    const std::string& argument = arguments[k];
    const std::string name = argument.substr(0, argument.find('='));
    if (name == "--port" || name == "--capture") {
      std::optional<std::string>& value = name == "--port" ? options.port : options.capture;
      if (name.size() < argument.size()) {
        value = argument.substr(name.size() + 1);
      } else if (k + 1 < arguments.size()) {
        value = arguments[++k];
      } else {
        result.error = "option " + name + " needs a value";
      }
    } else if (argument == "--log") {
      options.log = true;
    } else if (argument == "--production") {
      options.production = true;
    } else if (argument == "--keep-settings") {
      options.keepSettings = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else {
      result.error = "unknown argument: " + argument;
    }
  }
  return result;
}

std::string GuiHelpText() {
  return R"(Usage: velunor-updater [--port NAME] [--log] [--production] [--keep-settings]
                       [--capture FILE] [--version] [--help]

The desktop wizard that rewrites the program of the instrument's PLC over a serial line.
Without a display, use velunor-updater-cli in a terminal.

Options:
  --port NAME       serial port preselected on the first page
  --log             write the log file (the Options window's "Write log")
  --production      production mode: configuration, serial number, report
  --keep-settings   keep the instrument's settings (carry-over mode); by default the
                    COD file's settings replace them
  --capture FILE    record the line into FILE (also $VELUNOR_CAPTURE)
  --version         print the version and exit
  --help            print this help and exit
)";
}

std::string NoDisplayReason(const char* display, const char* waylandDisplay,
                            const char* qtPlatform) {
  auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  if (set(display) || set(waylandDisplay) || set(qtPlatform)) return {};
  return "velunor-updater: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
         "use velunor-updater-cli in a terminal";
}

}  // namespace velunor::gui
