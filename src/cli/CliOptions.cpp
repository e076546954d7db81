#include "cli/CliOptions.h"

#include "app/CommandLine.h"
#include "app/CommonOptions.h"

namespace velunor::cli {

CliParseResult ParseCliOptions(const std::vector<std::string>& arguments) {
  CliParseResult result;
  CliOptions& options = result.options;
  PreAnswers& answers = options.answers;
  std::optional<std::string> config;
  std::vector<std::string> params;
  bool jsonOnly = false;
  const CommandLineOption own[] = {
      {"--operator", &options.operatorName},
      {"--verify", &options.verify},
      {"--restore", &options.restore},
      {"--force", nullptr, &options.force},
      {"--json", nullptr, &options.json},
      {"--json=only", nullptr, &jsonOnly},
      {"--assign-serial", nullptr, &options.run.assignSerial},
      {"--download", &options.downloadFile, &options.download, nullptr, true},
      {"--list-ports", nullptr, &options.listPorts},
      {"--backups", &options.backupsSerial, &options.backups, nullptr, true},
      {"--cod", &options.codFile},
      {"--verify-after", nullptr, &options.run.verifyAfter},
      {"--skip-identical", nullptr, &options.run.skipIdentical},
      {"--no-backup", nullptr, &options.run.noBackup},
      {"--yes", nullptr, &answers.yes},
      {"--transfer", nullptr, &answers.transfer},
      {"--serial", &answers.serial},
      {"--customer", &answers.customer},
      {"--comment", &answers.comment},
      {"--config", &config},
      {"--param", nullptr, nullptr, nullptr, false, &params},
      {"-qq", nullptr, &options.errorsOnly},
      {"--station", nullptr, &options.station},
      {"--serials", &options.serials},
      {"--free-serial", &options.freeSerial},
      {"--reason", &options.reason},
      // Matched before the shared --port (the last entry of a name wins), so every --port of
      // a station is kept; the last one is the port of a single run.
      {"--port", nullptr, nullptr, "-p", false, &options.ports},
  };
  result.error = ParseCommandLine(arguments, WithCommonOptions(options, own));
  if (!result.error.empty()) return result;
  for (const std::string& port : options.ports) {
    const std::string problem = PortNameUsageError(port);
    if (!problem.empty()) return {options, problem};
  }
  if (jsonOnly) options.json = options.jsonOnly = true;
  if (!options.ports.empty()) options.port = options.ports.back();
  if (options.codFile) options.run.namedCodFile = *options.codFile;   // a name goes to the system as typed
  if (config) answers.configPages = SplitConfigAnswer(*config);
  for (const std::string& text : params) {
    ParamAnswer param;
    if (!SplitParamAnswer(text, param)) return {options, "--param needs ROW=VALUE or DMn=VALUE: " + text};
    answers.params.push_back(param);
  }
  if (options.download && !options.port) result.error = "--download needs --port NAME";
  if (options.download && options.verify) result.error = "--download and --verify exclude each other";
  if (options.downloadFile && options.downloadFile->empty()) result.error = "--download= needs a FILE or -";
  if (options.verify && options.verify->empty()) result.error = "--verify needs a COD file";
  if (options.restore && options.restore->empty()) result.error = "--restore needs a saved program file";
  if (options.restore && (options.download || options.verify)) {
    result.error = "--restore excludes --download and --verify";
  }
  if (options.force && !options.restore && !options.freeSerial) {
    result.error = "--force goes with --restore or --free-serial";
  }
  if (options.reason && !(options.freeSerial && options.force)) result.error = "--reason goes with --free-serial N --force";
  if (options.freeSerial && options.force && (!options.reason || options.reason->empty())) {
    result.error = "--free-serial N --force needs --reason TEXT (it is written to the ledger)";
  }
  if (options.backupsSerial) {
    options.backups = true;
    const std::string& serial = *options.backupsSerial;
    if (serial.empty() || serial.size() > 5 || serial.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(serial) < 1 || std::stoi(serial) > 65535) {
      result.error = "--backups takes a serial number from 1 to 65535";
    }
  }
  if (options.codFile && options.codFile->empty()) result.error = "--cod needs a COD file";
  if ((options.quiet || options.errorsOnly) && options.verbose) result.error = "--quiet and --verbose exclude each other";
  if (options.station && options.ports.empty()) result.error = "--station needs one --port NAME for each unit";
  if (options.station &&
      (options.download || options.verify || options.restore || options.listPorts || options.capture)) {
    result.error = "--station updates; --download, --verify, --restore, --list-ports and --capture are for one run";
  }
  if (options.station && answers.serial) result.error = "--station takes --serials FIRST-LAST or FILE, not --serial";
  if (options.serials && !(options.station && options.run.productionMode)) {
    result.error = "--serials needs --station and --production";
  }
  if (result.error.empty()) result.error = TakeCommonValues(options);
  if (result.error.empty()) result.error = CheckPreAnswers(answers);
  return result;
}

Quietness QuietnessOf(const CliOptions& options) {
  return options.errorsOnly ? Quietness::ErrorsOnly
         : options.quiet    ? Quietness::VerdictAndErrors
                            : Quietness::Normal;
}

namespace {

// Where this platform keeps what the program reads and writes.
const char* PlatformHelpText() {
#ifdef _WIN32
  return R"(Ports: COM1 to COM9, and \\.\COM10 to \\.\COM40 (any port also as \\.\COMn).
Files: the log updater.log, data.upd and runs.jsonl go to the root folder: C:\
when a file can be created there, else %LOCALAPPDATA%\Velunor\VelunorUpdater\
(the variable VELUNOR_ROOT names another). The autostart COD file and the model
folders lie beside the program; when its folder cannot be written (as under
C:\Program Files), they are kept in %LOCALAPPDATA%\Velunor\VelunorUpdater\, and
the COD files shipped beside the program are still read from there.
VELUNOR_PROGRAM_PATH names another program path. Settings (ports, operators,
customer, comment) are in the registry under
HKEY_CURRENT_USER\Software\Velunor\VelunorUpdater, read also from
HKEY_LOCAL_MACHINE. Names and texts are read and shown in the console's own code
page; output into a file or pipe is UTF-8. docs\capture.md and docs\runs.md
are in the zip beside the program.
)";
#else
  return R"(Environment: VELUNOR_ROOT (root folder of the log, data.upd and first
reports), VELUNOR_SETTINGS (settings file), VELUNOR_PROGRAM_PATH (program path
that decides the autostart COD file and the model folders), VELUNOR_EXTRA_PORTS
(colon-separated extra port names for the port page).
)";
#endif
}

}  // namespace

std::string CliHelpText() {
  return R"(Usage: velunor-updater-cli [OPTION]...
  or:  velunor-updater-cli --download [FILE|-] --port NAME [OPTION]...
  or:  velunor-updater-cli --verify FILE.COD [OPTION]...
  or:  velunor-updater-cli --restore FILE.upd [--force] [OPTION]...
  or:  velunor-updater-cli --list-ports
  or:  velunor-updater-cli --backups [SERIAL]
  or:  velunor-updater-cli --station --port NAME --port NAME... [OPTION]...
  or:  velunor-updater-cli --free-serial N [--force --reason TEXT]

Rewrites the program of the instrument's PLC over a serial line: one pass of
the update wizard in the terminal.

Options:
  -p, --port NAME   serial port to use (else the port page's preselected entry);
                    a device server as rfc2217://HOST:PORT or socket://HOST:PORT
                    (PORT 1 to 65535; a name of either form without one, or
                    with another, is wrong usage, exit status 2, before
                    anything is opened)
  --operator NAME   operator name in production mode (else it is asked)
  --log             write the log file updater.log in the root folder
  --production      production mode: configuration, parameters, saved COD file,
                    reports
  --assign-serial   always ask for the serial number
  --keep-settings   keep the instrument's settings (turns "Overwrite old
                    settings of device with COD file" off: carry-over mode)
  --download [FILE|-]
                    service download: read the PLC's program into FILE
                    (data.upd in the root folder without one; "-" writes it to
                    standard output and every text to standard error) and end
  --no-retry        the single pass: no failed read-back or program write is
                    repeated (the Options box "Repeat failed exchanges" off for
                    this run)
  --attempts N      program writes a run makes at most, 1 to 10 (default 3, or
                    the Options box's "Write attempts"); a write cannot be
                    pieced together, so a noisy line may need more
  --lang en|de      the language of what the terminal says (else the Options
                    box's choice, else LC_ALL, LC_MESSAGES or LANG); the log and
                    the run record stay English
  --verify-after    after the final test, read the program back and compare it
                    with the image sent; a difference, or a read-back that is
                    not whole and sound, is a write error naming the differing
                    ranges (the Options box "Verify the program after writing"
                    on for this run)
  --skip-identical  when the read-back shows that the PLC already holds exactly
                    the image that would be sent, end without writing anything
                    to the PLC: outcome already-current, exit status 0 (the
                    Options box "Skip writing when the PLC holds the program"
                    on for this run)
  --no-backup       write even when the PLC's program could not be saved first
                    (a backups folder that cannot be written, a read-back that
                    is not whole and sound); without it such a run stops before
                    the write with exit status 7, and a question asks where an
                    operator answers (--yes does not answer it)
  --list-ports      print the ports the port page offers and end
  --backups [SERIAL]
                    list the backups in backups/ in the root folder (of one
                    instrument with SERIAL), newest first, one a line: serial
                    number, time, size, SHA-256, whether it is whole (it
                    matches its proof), and its path; then end
  --capture FILE    record the line in FILE: bytes both ways and port operations
                    with millisecond times (format in docs/capture.md); also
                    $VELUNOR_CAPTURE
  --verify FILE.COD read the PLC's program back and compare it with the COD
                    file, writing nothing to the PLC
  --restore FILE.upd
                    write a saved program (a backup from backups/<serial>/ in
                    the root folder) back to the PLC exactly as saved, after
                    saving the program it replaces, then read it back and
                    compare; a file that does not match the proof beside it
                    (FILE.upd.proof), has none, is not a saved program, or
                    holds another instrument's serial number, is refused,
                    nothing written; it asks before it writes (--transfer or
                    --yes answer)
  --force           with --restore: write another instrument's program, or a
                    file without a proof, too; with --free-serial (and
                    --reason): free a used number
  --json            print the run record (also appended to runs.jsonl in the
                    root folder) as the last line of output
  --json=only       print nothing but the run record
  -q, --quiet       print only errors, the questions read from standard input
                    and the last line (the verdict); no progress
  -qq               print only errors and the questions read from standard
                    input
  -v, --verbose     print each log event on standard error as it happens
  --station         production bench: one update per --port (any number, local
                    or network), all at once; see "Station" below
  --serials FIRST-LAST|FILE
                    production station: the serial numbers to give out, a range
                    or a file with one a line; the ledger serials.ledger in the
                    root folder records each one, so none is given twice
  --free-serial N   give a kept number (one whose program never went to an
                    instrument) back to the pool, a "freed" line in the ledger,
                    and end; a used number (its program went to an instrument)
                    or one never given out is refused with its state, port and
                    time (exit status 1)
  --reason TEXT     with --free-serial N --force: free a used number all the
                    same; the force and TEXT are written to the ledger
  --version         print the version and end
  -h, --help        print this text and end

Answers given beforehand (standard input answers every question they do not):
  --cod FILE        the program file to load, in place of the autostart or
                    default file; no open-file question
  --yes             every question box takes its go-on answer: OK, Yes (No
                    where Yes aborts) or Retry, never Ignore, and No to writing
                    without a backup (see --no-backup); without it a box asks
                    standard input. The parameter editor takes the COD file's
                    values as they stand, where no --param is given
  --transfer        transfer at the ready page; with --restore, write without
                    the question; the parameter editor, where no --param is
                    given, takes the file's values as they stand
  --serial N        the serial number dialog's number; the customer and the
                    comment it is not given keep the dialog's text
  --customer TEXT   the serial number dialog's customer (production mode)
  --comment TEXT    the serial number dialog's comment (production mode)
  --config D,D,...  the configuration pages' choices in page order: a digit on
                    a one-of page, the digits or none on the gassing page, an
                    empty place for Next with the page as it is; the result
                    page takes Next
  --param ROW=VALUE a parameter row, by number (from 1) or by name (DM22=1500,
                    TM48=40), then Next; repeatable
A production update by options alone needs no standard input: --production
--operator NAME --cod FILE --config D,D,... --serial N --customer TEXT
--comment TEXT --transfer --yes (and --param where a value is to change).
A value the wizard would refuse is refused with exit status 2: before the line
is touched where that can be known then (a file that cannot be read, a serial
number outside 1 to 65535, a value that is no number from -32768 to 65535),
else when its question comes (a page without that option, a row the file does
not have); that question is cancelled then.

Answers on standard input: every other question is asked here and answered by
one line, in the order the wizard asks; a script may pipe all answers at once.
  message box         the first letter or the name of a button (y, n, c, o, a,
                      r, i); a box whose only button is OK is printed and needs
                      no answer
  configuration page  the digits of the options to choose (one digit on a
                      one-of page; any on the gassing page, or "none"), then
                      Next; an empty line is Next with the page as it is;
                      "back"; "cancel"
  serial number       the serial text as typed, then in production mode the
                      customer and the comment (an empty line keeps the text
                      shown, "-" empties it); "cancel" cancels
  parameter editor    assignments ROW=TEXT (rows numbered from 1, several on a
                      line), "info", an empty line or "next", "cancel"
  open-file dialog    a path (a name without an extension gets ".cod"); an
                      empty line cancels
  ready to transfer   "t" or "transfer" transfers, "c" or "cancel" ends
At end of input each question takes its safe answer: Cancel, No or Abort (OK
where that is the only button), and Yes where a box asks "Abort programming?".

Station: the answers given beforehand (and in production the operator, the
configuration, the parameters, customer and comment, asked once on standard
input when not given) hold for every unit; each unit transfers without asking.
With --yes or --transfer the parameters not given by --param are the file's
and customer and comment not given are the dialog's: with --operator and
--config given, a production station asks nothing on standard input.
A box only one unit can answer is asked on standard input, named by its port;
at end of input that unit takes the safe answer. On a terminal one line per
port is updated in place; otherwise a line "PORT: text" per step. Every unit
reads its program back after the write (as --verify-after does). Each unit
writes updater-<port>.log, its report and its runs.jsonl line. At the end a
summary, also station-<UTC time>.html and .csv in the root folder; exit status
0 only when every unit succeeded, else 1 (130, 143, 129 when interrupted).

Output: what the run does and its results on standard output; every failure's
reason, every warning and a failing run's last line on standard error. The
last line says how the run ended ("Update complete: ...", "Verify: identical:
...", "Verify: program differs ...", "Restore: ..."); with --json the record
follows it. Progress: a bar on standard output when it is a terminal, else a
line each time a step passes a tenth on standard error ("Step 1/2. Reading PLC
program... 40%").

Exit status, one per outcome word of the run record (runs.jsonl):
  0    ok, identical, per-unit-only, already-current, restored
  1    not-complete (any other stop)
  2    wrong usage, or an answer given beforehand that the wizard refused
  3    cancelled
  4    no-port
  5    no-communication
  6    cod-file-error
  7    save-error
  8    write-error
  9    needs-reboot
  10   program-differs
  11   nothing-received, damaged-answer, cannot-be-read (the program could not
       be read)
  12   wrong-instrument (a restore refused the program of another
       instrument)
  13   line-lost (the line to the PLC went during the transfer: a port or a
       device server gone; the last line says what the PLC holds)
  130  interrupted by SIGINT (143 SIGTERM, 129 SIGHUP)

)" + std::string(PlatformHelpText());
}

}  // namespace velunor::cli
