// The terminal wizard's last line for each way a run ends.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/RunEndings.h"
#include "core/SessionState.h"

namespace velunor::cli {
namespace {

struct EndingCase {
  const char* name;
  std::string status;   // the status line's last text
  WizardEnd end;
  std::string line;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

const EndingCase kEndingCases[] = {
    {"succeeded", "PLC programming complete. PLC Ready", {true, true, false, "", ""},
     "Update complete: the new program runs in the PLC."},
    {"cancelled_at_the_transfer", "Check all COD file changes and click Next",
     {false, false, true, "", ""}, "Update cancelled; nothing was written to the PLC."},
    {"closed_before_anything", "", {false, false, false, "", ""},
     "Update cancelled; nothing was written to the PLC."},
    {"user_break", "User break", {false, false, false, "", ""},
     "Update cancelled (User break); nothing was written to the PLC."},
    {"port_refused", "PLCOpenComport - Cannot Open /dev/ttyS0!",
     {false, false, false, "/dev/ttyS0: Device or resource busy - the port is in use by another program", ""},
     "Update failed: cannot open /dev/ttyS0: Device or resource busy - the port is in use by "
     "another program; nothing was written to the PLC."},
    {"no_communication", "", {false, false, false, "", "No communication with PLC on /dev/ttyS0"},
     "Update failed: No communication with PLC on /dev/ttyS0; nothing was written to the PLC."},
    {"write_refused", "Error during writing program to PLC!", {false, true, false, "", ""},
     "Update failed: Error during writing program to PLC."},
};

class RunEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(RunEnding, SaysHowTheRunEnded) {
  SessionState state;
  state.report.statusText = GetParam().status;
  EXPECT_EQ(WizardEndingLine(state, GetParam().end), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Endings, RunEnding, ::testing::ValuesIn(kEndingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunEnding, DownloadNamesTheFile) {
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
