/*
 * Splits the --config and --param texts into the parts the dialogs use, and checks a filled
 * PreAnswers before a run starts. The splitters only cut text; CheckPreAnswers does the judging
 * and returns at the first answer it refuses, so one message names one problem. Numbers go through
 * ReadTypedWord with named limits and hint texts.
 */
#include "cli/PreAnswers.h"

#include "app/ParamDialog.h"
#include "app/SerialDialog.h"
#include "image/ParamEditor.h"

namespace velunor::cli {

namespace {

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::vector<std::string> SplitConfigAnswer(const std::string& text) {
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // "2,,none" gives "2", "" and "none". An empty text still gives one empty page.
    pages.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return pages;
    start = comma + 1;
  }
}

bool SplitParamAnswer(const std::string& text, ParamAnswer& answer) {
  // The first '=' divides, so a value may hold further ones. An empty value passes here and is
  // judged in CheckPreAnswers.
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  answer.row = text.substr(0, equals);
  answer.value = text.substr(equals + 1);
  return true;
}

std::string CheckPreAnswers(const PreAnswers& answers) {
  // The serial number dialog closes only on a number its word can carry (app/SerialDialog.h).
  int value = 0;
  if (answers.serial && ReadTypedWord(*answers.serial, kLowestTypedSerial, kHighestTypedSerial, value) !=
                            TypedWord::Number) {
    return "--serial " + *answers.serial + ": " + kSerialRangeText;
  }
  if (answers.configPages) {
    for (const std::string& page : *answers.configPages) {
      if (!page.empty() && page != "none" && !AllDigits(page)) {
        return "--config: \"" + page + "\" is not the digits of a page's options, none or empty";
      }
    }
  }
  for (const ParamAnswer& param : answers.params) {
    switch (ReadTypedWord(param.value, kLowestParamValue, kHighestParamValue, value)) {
      case TypedWord::NotANumber: return "--param " + param.row + "=" + param.value + ": " + kParamNumberHint;
      case TypedWord::OutOfRange: return "--param " + param.row + "=" + param.value + ": " + kParamRangeHint;
      case TypedWord::Number: break;
    }
    // A row made only of zeros, such as "0" or "00", is refused; a name is left for the dialog to
    // look up.
    if (AllDigits(param.row) && param.row.find_first_not_of('0') == std::string::npos) {
      return "--param " + param.row + "=" + param.value + ": rows are numbered from 1";
    }
  }
  return {};
}

}  // namespace velunor::cli
