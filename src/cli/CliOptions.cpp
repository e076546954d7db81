#include "cli/CliOptions.h"

#include "app/CommandLine.h"
#include "app/CommonOptions.h"

namespace velunor::cli {

CliParseResult ParseCliOptions(const std::vector<std::string>& arguments) {
  CliParseResult result;
  CliOptions& options = result.options;
  const CommandLineOption own[] = {
      {"--operator", &options.operatorName},
      {"--verify", &options.verify},
      {"--json", nullptr, &options.json},
      {"--assign-serial", nullptr, &options.assignSerial},
      {"--download", nullptr, &options.download},
      {"--list-ports", nullptr, &options.listPorts},
  };
  result.error = ParseCommandLine(arguments, WithCommonOptions(options, own));
  if (!result.error.empty()) return result;
  if (options.download && !options.port) result.error = "--download needs --port NAME";
  if (options.download && options.verify) result.error = "--download and --verify exclude each other";
  if (options.verify && options.verify->empty()) result.error = "--verify needs a COD file";
  return result;
}

std::string CliHelpText() {
  return R"(Usage: velunor-updater-cli [--port NAME] [--operator NAME] [--log] [--production]
                           [--assign-serial] [--keep-settings] [--download] [--list-ports]
                           [--no-retry] [--capture FILE] [--verify FILE.COD] [--json]
                           [--version] [--help]

Rewrites the program of the instrument's PLC over a serial line: one pass of the update
wizard in the terminal.

Options:
  --port NAME       serial port to use (else the port page's preselected entry)
  --operator NAME   operator name in production mode (else it is asked)
  --log             write the log file updater.log in the root folder
  --production      production mode: configuration, parameters, saved COD file, reports
  --assign-serial   always ask for the serial number
  --keep-settings   keep the instrument's settings (turns "Overwrite old settings of
                    device with COD file" off: carry-over mode)
  --no-retry        the single pass: no failed read-back or program write is repeated
                    (the Options box "Repeat failed exchanges" off for this run)
  --download        service download: read the PLC's program into data.upd and end
  --list-ports      print the ports the port page offers and end
  --capture FILE    record the line in FILE: bytes both ways and port operations with
                    millisecond times (format in docs/capture.md); also $VELUNOR_CAPTURE
  --verify FILE.COD read the PLC's program back and compare it with the COD file, writing
                    nothing to the PLC; exit 0 when identical or only per-unit words
                    differ, 1 when the program differs or cannot be read
  --json            print the run record (also appended to runs.jsonl in the root
                    folder) as the last line of output
  --version         print the version and end
  --help            print this text and end

Answers: every question is asked here and answered by one line of standard input, in the
order the wizard asks; a script may pipe all answers at once.
  message box           the first letter or the name of a button (y, n, c, o, a, r, i);
                        a box whose only button is OK is printed and needs no answer
  configuration page    the digits of the options to choose (one digit on a one-of page;
                        any on the gassing page, or "none"), then Next; an empty line is
                        Next with the page as it is; "back"; "cancel"
  serial number         the serial text as typed, then in production mode the customer
                        and the comment (an empty line keeps the text shown, "-" empties
                        it); "cancel" cancels
  parameter editor      assignments ROW=TEXT (rows numbered from 1, several on a line),
                        "info", an empty line or "next", "cancel"
  open-file dialog      a path (a name without an extension gets ".cod"); an empty line
                        cancels
  ready to transfer     "t" or "transfer" transfers, "c" or "cancel" ends
At end of input each question takes its safe answer: Cancel, No or Abort (OK where that is
the only button), and Yes where a box asks "Abort programming?".

Exit status: 0 when the update succeeded (or the download saved a program, or --verify
found the same program), 1 when it is not complete (or the program differs or cannot be
read), 2 for wrong usage.

Environment: VELUNOR_ROOT (root folder of the log, data.upd and first reports),
VELUNOR_SETTINGS (settings file), VELUNOR_PROGRAM_PATH (program path that decides the
autostart COD file and the model folders), VELUNOR_EXTRA_PORTS (colon-separated extra port
names for the port page).
)";
}

}  // namespace velunor::cli
