// src/gui/GuiOptions.h
//
// The command line of velunor-updater: the options of the terminal wizard that make sense
// on the desktop (the port preselected, the log, production mode, carry-over mode, the line
// capture), and --help and --version. Parsing never exits; wrong usage comes back as an error text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velunor::gui {

struct GuiOptions {
  std::optional<std::string> port;
  std::optional<std::string> capture;   // record the line into this file
  bool log = false;
  bool production = false;
  bool keepSettings = false;
  bool version = false;
  bool help = false;
};

struct GuiParseResult {
  GuiOptions options;
  std::string error;   // empty when the command line is right
};

// Qt's own options (-platform, -display, ...) are not among the arguments given here.
GuiParseResult ParseGuiOptions(const std::vector<std::string>& arguments);

std::string GuiHelpText();

// Empty when a desktop can be reached, else the one line that says why not.
std::string NoDisplayReason(const char* display, const char* waylandDisplay,
                            const char* qtPlatform);

}  // namespace velunor::gui
