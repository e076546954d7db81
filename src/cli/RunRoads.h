// src/cli/RunRoads.h
//
// The three roads a run of the terminal program takes once its session is up: one pass of
// the update wizard, the service download, the read-only verify. Each speaks to the operator
// through the TerminalDesktop, ends with the line that says how it went (RunEndings.h) and
// gives the program's exit status; closing the run is the caller's.
#pragma once

#include <ostream>
#include <string>

#include "cli/CliOptions.h"
#include "core/SerialPort.h"

namespace velunor {
struct Session;
struct SessionState;
}

namespace velunor::cli {

class NotingPortOpener;
class TerminalDesktop;

inline constexpr int kExitSucceeded = 0;
inline constexpr int kExitNotComplete = 1;
inline constexpr int kExitUsage = 2;

// The port page takes --port (else its preselected entry), the operator page --operator
// (else it asks), the ready page asks to transfer; then Finish.
int RunWizard(Session& session, TerminalDesktop& desktop, const NotingPortOpener& ports,
              const CliOptions& options);

int RunDownload(Session& session, TerminalDesktop& desktop, const NotingPortOpener& ports,
                const std::string& port);

int RunVerify(Session& session, TerminalDesktop& desktop, const CliOptions& options);

// --list-ports: the port page's list, one name a line, each followed by a tab and what the
// opener knows of it (stable names, a USB adapter's ids) where it knows anything. With no
// free port, the status line's "No free COM ports!" and why.
int ListPorts(TerminalDesktop& desktop, PortOpener& ports, std::ostream& out);

// After the run is closed: a run record that could not be written goes to `errors`, and
// with --json the record to `out`.
void PrintRunRecord(const SessionState& state, const CliOptions& options, std::ostream& out,
                    std::ostream& errors);

}  // namespace velunor::cli
