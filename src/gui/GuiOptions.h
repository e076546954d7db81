// src/gui/GuiOptions.h
//
// The command line of velunor-updater: the options every program shares (app/CommonOptions.h:
// the port preselected, the log, production mode, carry-over mode, the line capture, --help
// and --version) and no others. Parsing never exits; wrong usage comes back as an error text.
#pragma once

#include <string>
#include <vector>

#include "app/CommonOptions.h"

namespace velunor::gui {

using GuiOptions = CommonOptions;
using GuiParseResult = CommonParseResult;

// Qt's own options (-platform, -display, ...) are not among the arguments given here.
inline GuiParseResult ParseGuiOptions(const std::vector<std::string>& arguments) {
  return ParseCommonOptions(arguments);
}

// The program's arguments without Qt's own options (a single dash, and the value after it),
// which are left to Qt; our short options -h, -p, -q and -v stay.
std::vector<std::string> ArgumentsWithoutQtOptions(int argc, char** argv);

std::string GuiHelpText();

// Empty when a desktop can be reached, else the one line that says why not.
std::string NoDisplayReason(const char* display, const char* waylandDisplay,
                            const char* qtPlatform);

}  // namespace velunor::gui
