// src/win/WinOptions.h
//
// The command line of velunor-updater.exe: the options every program shares
// (app/CommonOptions.h: the port preselected, the log, production mode, carry-over mode, the
// line capture, --help and --version) and no others. Parsing never exits; wrong usage comes
// back as an error text. A GUI program has no console of its own, so the texts of --help and
// --version go to the console it was started from.
#pragma once

#include <string>
#include <vector>

#include "app/CommonOptions.h"

namespace velunor::win {

using WinOptions = CommonOptions;
using WinParseResult = CommonParseResult;

inline WinParseResult ParseWinOptions(const std::vector<std::string>& arguments) {
  return ParseCommonOptions(arguments);
}

std::string WinHelpText();

// The text of wrong usage, for the message box: the error and where help is.
std::string WinUsageErrorText(const std::string& error);

// Writes `text` to the console of the program that started this one, if there is one.
void WriteToParentConsole(const std::string& text);

}  // namespace velunor::win
