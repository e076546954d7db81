// src/cli/PreAnswers.h
//
// The answers a command line gives before the run: --yes, --transfer, --serial, --customer,
// --comment, --config and --param. The terminal desktop takes each for the question it
// answers, once, before it reads standard input; a question without one reads a line there
// as before. CheckPreAnswers refuses, before the line is touched, what the wizard would
// refuse whatever the PLC holds; what depends on the PLC and the file (a page's options, a
// parameter row that exists) is refused when its question comes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velunor::cli {

struct ParamAnswer {
  std::string row;     // "3" (rows numbered from 1) or the row's name before its colon, "DM22"
  std::string value;   // as typed
};

struct PreAnswers {
  bool yes = false;        // every box takes its go-on answer (core/MessageBoxAnswers.h)
  bool transfer = false;   // the ready page transfers
  std::optional<std::string> serial;
  std::optional<std::string> customer;
  std::optional<std::string> comment;
  std::optional<std::vector<std::string>> configPages;   // per page shown: digits, "none" or ""
  std::vector<ParamAnswer> params;
};

// Splits "--config 2,1,13,none" into its pages ("" for an empty place).
std::vector<std::string> SplitConfigAnswer(const std::string& text);

// Splits "--param ROW=VALUE"; false when there is no '=' or nothing before it.
bool SplitParamAnswer(const std::string& text, ParamAnswer& answer);

// Empty when the answers can be given to the wizard, else the usage error that says which
// answer it would refuse and why.
std::string CheckPreAnswers(const PreAnswers& answers);

}  // namespace velunor::cli
