// The terminal wizard's last line for each way a run ends: the cause, the PLC's state and
// the next step.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/RunEndings.h"
#include "core/SessionState.h"
#include "update/RunEnding.h"
#include "update/TransferProgram.h"

namespace velunor::cli {
namespace {

// One run as the wizard leaves it, with the line it must end in. The status, outcome and cause
// texts go into the session; end is handed over beside it.
struct EndingCase {
  const char* name;
  std::string status;    // the status line's last text
  std::string outcome;   // the run record's word
  // Empty where the run met no failure. When set, it decides the cause given in the line even if a
  // later status text was shown: the last row's status is "Calculating checksum", yet its line
  // starts from "Permission denied".
  std::string cause;     // noted where the failure was met
  // Filled by position. In these rows the second flag goes with a PLC that was touched: where it
  // is false the line says "nothing was written to the PLC", where it is true the line describes
  // the PLC's program instead.
  WizardEnd end;
  std::string line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EndingCase. With it a failing row is shown by its name rather than as a dump of bytes.
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

// The names become parts of test names, so they must be unique and hold only letters, digits and
// underscores. Line breaks and doubled blanks in a cause must not reach the line: "Permission
// denied\r\n Error during creating folder: \r\n/p/KVR100/" comes out as one sentence part.
const EndingCase kEndingCases[] = {
    {"succeeded", "PLC programming complete. PLC Ready", "ok", "", {true, true, false, "", ""},
     "Update complete: the new program runs in the PLC."},
    {"cancelled_at_the_transfer", "Check all COD file changes and click Next", "", "",
     {false, false, true, "", ""}, "Update cancelled; nothing was written to the PLC."},
    {"closed_before_anything", "", "", "", {false, false, false, "", ""},
     "Update cancelled; nothing was written to the PLC."},
    {"user_break", "User break", "cancelled", "", {false, false, false, "", ""},
     "Update cancelled (User break); nothing was written to the PLC."},
    {"port_refused", "PLCOpenComport - Cannot Open /dev/ttyS0!", "no-port",
     "Cannot Open /dev/ttyS0! Device or resource busy",
     {false, false, false, "/dev/ttyS0: Device or resource busy - the port is in use by another program", ""},
     "Update failed: cannot open /dev/ttyS0: Device or resource busy - the port is in use by "
     "another program; nothing was written to the PLC. Check the port name and that no other "
     "program uses the port, then start the update again."},
    {"no_communication", "", "no-communication", "No communication with PLC on /dev/ttyS0 ",
     {false, false, false, "", "No communication with PLC on /dev/ttyS0"},
     "Update failed: No communication with PLC on /dev/ttyS0; nothing was written to the PLC. "
     "Check that the instrument is switched on and its cable is plugged into this port, then "
     "start the update again."},
    {"write_refused", kWriteErrorText, "write-error", kWriteErrorText, {false, true, false, "", kWriteErrorText},
     "Update failed: Error during writing program to PLC; the PLC is stopped and holds its old "
     "program (it is unchanged). Run the update again; should the write fail once more, check "
     "the cable before power-cycling the instrument."},
    {"needs_reboot", "Update complete. PLC needs reboot", "needs-reboot", kNoAnswerAfterStartText,
     {false, true, false, "", ""},
     "Update not complete: the PLC did not answer after the new program was started; the new "
     "program was written and started, but the PLC's state is not known. Power-cycle the "
     "instrument, then check with Verify that it holds the new program."},
    {"cause_not_hidden_by_a_later_status", "Calculating checksum", "save-error",
     "Permission denied\r\n Error during creating folder: \r\n/p/KVR100/",
     {false, false, false, "", "Permission denied"},
     "Update failed: Permission denied: Error during creating folder: /p/KVR100/; nothing was "
     "written to the PLC. Make the model folder writable (or free space on its disk), then start "
     "the update again."},
};

// Carries only the parameter. The instantiated suite is registered as Endings/RunEnding, which
// keeps it apart from the plain TEST cases below that use the bare name RunEnding.
class RunEnding : public ::testing::TestWithParam<EndingCase> {};

// A write the verify after it found wrong leaves the PLC running another program, not
// stopped with its old one; a skipped write says that nothing was needed.
TEST(RunEnding, AVerifyAfterWriteAndASkippedWriteSayWhatThePlcHolds) {
  SessionState state;
  state.record.runOutcome = "write-error";
  state.record.runCause = "Verify after write: the PLC holds other bytes at 0x012C";
  state.record.verifyAfter = "differs";
  state.record.plcState = "The PLC runs a program other than the one sent. Run the update again.";
  EXPECT_EQ(WizardEndingLine(state, {false, true, false, "", ""}),
            "Update failed: Verify after write: the PLC holds other bytes at 0x012C. The PLC runs a "
            "program other than the one sent. Run the update again.");
  SessionState skipped;
  skipped.record.runOutcome = "already-current";
  EXPECT_EQ(WizardEndingLine(skipped, {false, false, false, "", ""}),
            "Update not needed: the PLC already holds exactly this program; nothing was written to it.");
}

// A port (or a device server) gone in the middle of the write: the PLC was stopped, so the
// line says what the run noted of it, never the row's "nothing was written".
TEST(RunEnding, APortGoneDuringTheWriteSaysThePlcsNotedState) {
  SessionState state;
  state.record.runOutcome = "no-port";
  state.record.runCause = "The serial port rfc2217://127.0.0.1:4001 went away";
  state.record.plcState =
      "The PLC is stopped; it holds its old program, or the new one if the write reached it "
      "whole. Run the update again.";
  const std::string line = WizardEndingLine(state, {false, true, false, "", ""});
  EXPECT_EQ(line,
            "Update failed: The serial port rfc2217://127.0.0.1:4001 went away. The PLC is "
            "stopped; it holds its old program, or the new one if the write reached it whole. "
            "Run the update again.");
  EXPECT_EQ(line.find("nothing was written"), std::string::npos);
}

TEST_P(RunEnding, SaysHowTheRunEnded) {
  // Only three fields are set and the rest keep their defaults, so the expected line must follow
  // from these and the end value alone.
  SessionState state;
  state.report.statusText = GetParam().status;
  state.record.runOutcome = GetParam().outcome;
  state.record.runCause = GetParam().cause;
  EXPECT_EQ(WizardEndingLine(state, GetParam().end), GetParam().line);
}

// Names the tests after their rows, as in Endings/RunEnding.SaysHowTheRunEnded/user_break, where
// the default would be a bare index that shifts when a row is inserted.
INSTANTIATE_TEST_SUITE_P(Endings, RunEnding, ::testing::ValuesIn(kEndingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunEnding, FilesThatCouldNotBeWrittenAreSaidAfterAnyEnding) {
  SessionState state;
  state.record.runOutcome = "ok";
  NoteFileProblem(state, "settings (/c/s.conf: Permission denied)");
  NoteFileProblem(state, "log (/r/: Permission denied)");
  // The same problem noted a second time must not be said twice: three notes give two entries, in
  // the order they were first noted.
  NoteFileProblem(state, "settings (/c/s.conf: Permission denied)");
  EXPECT_EQ(WizardEndingLine(state, {true, true, false, "", ""}),
            "Update complete: the new program runs in the PLC. Not saved: settings (/c/s.conf: "
            "Permission denied); log (/r/: Permission denied).");
}

TEST(RunEnding, DownloadNamesTheFile) {
  // On success the problem text is empty and the file is named as the place of the program. On
  // failure the same path is named as untouched, so a reader knows an earlier download still
  // stands.
  EXPECT_EQ(DownloadEndingLine(true, "/r/data.upd", ""),
            "Service download complete: the PLC's program is in /r/data.upd.");
  EXPECT_EQ(DownloadEndingLine(false, "/r/data.upd", "/dev/x: No such file or directory"),
            "Service download failed: cannot open /dev/x: No such file or directory; "
            "/r/data.upd was left as it was.");
}

// What became of the production record, said before the last line.
TEST(RunEnding, RecordLinesSayWhatIsMissingAndWhatIsPending) {
  struct Case { const char* name; std::string codProblem, reportProblem, pending;
                std::vector<std::string> lines; };
  const Case cases[] = {
      {"all saved", "", "", "", {}},
      {"left at the transfer page", "", "", "/p/KVR100/KVR_2345.pending.COD",
       {"Pending COD file: /p/KVR100/KVR_2345.pending.COD (not the instrument's record, which "
        "was left as it was)."}},
      {"folder not writable, went on", "Permission denied", "Permission denied", "",
       {"Not saved: the modified COD file (Permission denied).",
        "Not saved: the programming report (Permission denied)."}},
  };
  // Comparing whole vectors checks number and order too: the COD file's line comes before the
  // report's, and a run with everything saved must yield no line at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionState state;
    state.image.codSaveProblem = c.codProblem;
    state.report.reportSaveProblem = c.reportProblem;
    state.image.pendingCodPath = c.pending;
    EXPECT_EQ(RecordLines(state), c.lines);
  }
}

}  // namespace
}  // namespace velunor::cli
