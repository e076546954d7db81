// src/cli/CliOptions.h
//
// The command line of velunor-updater-cli. ParseCliOptions never exits: it gives the
// options, or an error text for wrong usage (which the program reports with exit status 2).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/CommonOptions.h"
#include "cli/OutputStreams.h"
#include "cli/PreAnswers.h"

namespace velunor::cli {

// The options every program shares (app/CommonOptions.h) and the terminal's own.
struct CliOptions : CommonOptions {
  std::optional<std::string> operatorName;
  std::optional<std::string> verify;      // COD file to compare the PLC's program with
  std::optional<std::string> restore;     // saved program (.upd) to write back as it is
  bool force = false;                     // --force: restore another instrument's program too
  bool json = false;                      // the run record as the last line of output
  bool jsonOnly = false;                  // --json=only: nothing but the record
  bool download = false;
  std::optional<std::string> downloadFile;   // --download FILE; "-" is standard output
  bool listPorts = false;
  bool backups = false;                     // --backups [SERIAL]: list the backups and end
  std::optional<std::string> backupsSerial;
  std::optional<std::string> codFile;     // --cod FILE: the program file, no open-file question
  bool errorsOnly = false;                 // -qq: nothing but errors
  PreAnswers answers;
  // --station: one update per --port at once (launch/Station.h).
  bool station = false;
  std::vector<std::string> ports;          // every --port, in order
  std::optional<std::string> serials;      // --serials RANGE|FILE (production)
  std::optional<std::string> freeSerial;   // --free-serial N: a ledger line, then end
  std::optional<std::string> reason;       // --reason TEXT: why --force frees a used number
};

struct CliParseResult {
  CliOptions options;
  std::string error;   // empty when the command line is right
};

CliParseResult ParseCliOptions(const std::vector<std::string>& arguments);

// -q, -qq or neither.
Quietness QuietnessOf(const CliOptions& options);

// The --help text: every option and the answer grammar.
std::string CliHelpText();

}  // namespace velunor::cli
