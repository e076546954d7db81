// src/cli/StationTerminal.h
//
// velunor-updater-cli --station: the batch's answers from the command line (in production
// the ones it does not give asked once on the input), one Station over the ports, and the
// terminal as its observer. On a terminal each unit has one line, updated in place with ANSI
// cursor movement (state, progress, serial, result); otherwise every step is a line
// "PORT: text". A unit's own question is printed named by its port and read from the input,
// one at a time in the order asked; once the input has ended every question takes its safe
// answer. At the end the summary table and the verdict, its last line ("Every unit
// succeeded." on `out`; "Not every unit succeeded: ..." and problems on `errors`), and the
// exit status: 0 only when every unit succeeded, else 1 (the signal's status when
// interrupted).
#pragma once

#include <iosfwd>

#include "cli/CliOptions.h"
#include "core/StopRequest.h"

namespace velunor::cli {

int RunStationCli(const CliOptions& options, const StopRequest& stop, std::istream& in,
                  std::ostream& out, std::ostream& errors, bool onTerminal);

// --free-serial N [--force --reason TEXT]: the number's "freed" line in the ledger of the
// root folder when launch/FreeSerial.h frees it; 0 freed, 1 refused, 2 not a number.
int FreeSerialCli(const CliOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace velunor::cli
