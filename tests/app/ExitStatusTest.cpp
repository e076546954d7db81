// The exit statuses a script relies on for the outcomes the simulator's faults cannot bring
// about on the terminal's roads (tests/cli/RunRoadsTest.cpp has those): an interrupted run
// by its signal, the words other roads record, and a desktop that made no run.
#include <gtest/gtest.h>

#include <string>

#include "TestSession.h"
#include "app/ExitStatus.h"
#include "app/RunRecord.h"

namespace velunor {
namespace {

TEST(ExitStatus, InterruptedByItsSignalAndTheOtherRoadsWords) {
  struct Case {
    const char* outcome;
    int signal;
    int status;
  };
  const Case cases[] = {
      {"interrupted", 2, 130},  {"interrupted", 15, 143},      {"interrupted", 1, 129},
      {"interrupted", 0, 130},  {"already-current", 0, 0},     {"per-unit-only", 0, 0},
      {"cannot-be-read", 0, 11}, {"damaged-answer", 0, 11},    {"save-error", 0, 7},
      {"line-lost", 0, 13},     {"some-new-word", 0, 1},     {"", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outcome) + " " + std::to_string(c.signal));
    EXPECT_EQ(ExitStatusOf(c.outcome, c.signal), c.status);
  }
}

// A desktop ends with the status of the last run it recorded, 0 when it made none.
TEST(ExitStatus, DesktopEndsAsItsLastRun) {
  test::TestSession t;
  EXPECT_EQ(ExitStatusOfLastRun(t.state()), 0);
  FinishRun(t.session, {kRunDownload, "No program received from the PLC!", "nothing-received", false});
  FinishRun(t.session, {kRunUpdate, "Update is not complete!", "no-port", false});
  EXPECT_EQ(ExitStatusOfLastRun(t.state()), 4);
}

}  // namespace
}  // namespace velunor
