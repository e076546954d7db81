// src/cli/RunRoads.h
//
// The three roads a run of the terminal program takes once its session is up: one pass of
// the update wizard, the service download, the read-only verify. Each speaks to the operator
// through the TerminalDesktop, ends with the line that says how it went (RunEndings.h) and
// gives an exit status for a run that recorded nothing (the program's status is that of the
// run's outcome word, app/ExitStatus.h, once the run is closed); closing the run is the
// caller's.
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

// --download - : the program goes to standard output, everything else to standard error.
inline constexpr const char* kStandardOutputName = "-";
inline constexpr const char* kStandardOutputText = "standard output";

// The port page takes --port (else its preselected entry), the operator page --operator
// (else it asks), the ready page asks to transfer; then Finish.
int RunWizard(Session& session, TerminalDesktop& desktop, const NotingPortOpener& ports,
              const CliOptions& options);

// The service download on --port into --download's FILE (data.upd in the root folder
// without one; the program bytes to `programOut` for "-").
int RunDownload(Session& session, TerminalDesktop& desktop, const NotingPortOpener& ports,
                const CliOptions& options, std::ostream& programOut);

int RunVerify(Session& session, TerminalDesktop& desktop, const CliOptions& options);

// --restore FILE.upd [--force] on --port (else the port page's preselected entry).
int RunRestore(Session& session, TerminalDesktop& desktop, const CliOptions& options);

// --backups [SERIAL]: the backups in the root folder, newest first (app/BackupList.h), one a
// line, or that there are none.
int ListBackupsCli(Session& session, const CliOptions& options, std::ostream& out);

// --list-ports: the port page's list, one name a line, each followed by a tab and what the
// opener knows of it (stable names, a USB adapter's ids) where it knows anything. With no
// free port, the status line's "No free COM ports!" and why.
int ListPorts(TerminalDesktop& desktop, PortOpener& ports, std::ostream& out);

// The program's exit status once the run is closed: wrong usage when the wizard refused an
// answer given on the command line, whatever the run recorded; else that of the outcome word
// recorded, or the road's own status for a run that recorded nothing (cancelled at the
// operator question).
int ProgramExitStatus(const SessionState& state, const TerminalDesktop& desktop, int roadStatus);

// The program's last line and exit status once the run is closed, `signal` the one that came
// (0: none): a run a signal ended says where it stopped and ends with the shell's status
// (130, 143, 129); a run whose closing alone the signal cut short (app/Interruption.h) ends
// with its own verdict and status.
int EndProgram(const SessionState& state, TerminalDesktop& desktop, int roadStatus, int signal,
               const char* kind);

// After the run is closed: a run record that could not be written goes to `errors`, and
// with --json the record to `out`.
void PrintRunRecord(const SessionState& state, const CliOptions& options, std::ostream& out,
                    std::ostream& errors);

}  // namespace velunor::cli
