// src/cli/TerminalRun.h
//
// One run of velunor-updater-cli that is not a station: the terminal as the desktop of one
// Run on this machine's clock, ports and settings with the command line's options, the road
// the options choose (cli/RunRoads.h), the run closed, and the run record printed as asked.
// Gives the program's exit status: that of the run's outcome (app/ExitStatus.h), or the
// signal's when interrupted.
#pragma once

#include "cli/CliOptions.h"
#include "core/StopRequest.h"

namespace velunor::cli {

int RunTerminal(const CliOptions& options, const StopRequest& interrupts);

}  // namespace velunor::cli
