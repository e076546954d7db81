// The texts of a station window's rows and of its summary line, which the Qt and the Win32
// windows both show.
#include <gtest/gtest.h>

#include "launch/StationRowText.h"
#include "launch/StationSummaryFiles.h"

namespace velunor {
namespace {

StationUnitView Unit(std::string port, UnitPhase phase, bool succeeded = false) {
  StationUnitView unit;
  unit.port = std::move(port);
  unit.phase = phase;
  unit.succeeded = succeeded;
  return unit;
}

TEST(StationRowText, CellsOfARowWhileRunningAndWhenDone) {
  StationUnitView unit = Unit("/dev/ttyUSB1", UnitPhase::Running);
  unit.stableName = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0";
  unit.state = "Transferring";
  unit.progress = 150;
  unit.progressMax = 400;
  unit.serial = "2346";
  unit.durationMs = 71460;
  unit.attempts = 2;
  unit.reportPath = "/root/KVR23/KVR_2346.htm";
  struct Case { StationColumn column; const char* running; const char* done; };
  const Case kCases[] = {
      {kColPort, "/dev/ttyUSB1", "/dev/ttyUSB1"},
      {kColState, "running: Transferring", "done: Transferring"},
      {kColProgress, "37 %", "37 %"},
      {kColSerial, "2346", "2346"},
      {kColDuration, "", "71.4 s"},
      {kColAttempts, "", "2"},
      {kColReport, "", "/root/KVR23/KVR_2346.htm"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(StationColumnTitles()[c.column]);
    unit.phase = UnitPhase::Running;
    EXPECT_EQ(StationCellText(unit, c.column), c.running);
    unit.phase = UnitPhase::Done;
    EXPECT_EQ(StationCellText(unit, c.column), c.done);
  }
}

TEST(StationRowText, ProgressIsAPercentageWithinItsRange) {
  const std::tuple<int, int, int> kCases[] = {{0, 400, 0}, {400, 400, 100}, {401, 400, 100},
                                              {-5, 400, 0}, {1, 3, 33}, {7, 0, 0}};
  for (const auto& [progress, max, percent] : kCases) {
    StationUnitView unit;
    unit.progress = progress;
    unit.progressMax = max;
    EXPECT_EQ(StationProgressPercent(unit), percent) << progress << "/" << max;
  }
}

TEST(StationRowText, TheVerdictNamesTheUnitsThatDidNotSucceed) {
  StationSummary summary;
  summary.units = {Unit("A", UnitPhase::Done, true), Unit("B", UnitPhase::Done, false),
                   Unit("C", UnitPhase::Done, true), Unit("D", UnitPhase::Done, false)};
  EXPECT_EQ(StationVerdictText(summary), "2 of 4 units did not succeed: B, D.");
  summary.units = {Unit("A", UnitPhase::Done, true)};
  EXPECT_EQ(StationVerdictText(summary), "The unit succeeded.");

  summary.htmlPath = "/r/station-20261230T164500Z.html";
  summary.csvPath = "/r/station-20261230T164500Z.csv";
  EXPECT_EQ(StationFilesText(summary),
            "Summary: /r/station-20261230T164500Z.html and /r/station-20261230T164500Z.csv");
  summary.writeProblem = "/r: No space left on device";
  EXPECT_EQ(StationFilesText(summary), "Summary not written: /r: No space left on device");
}

// The summary's CSV quotes a field only where it must: a comma, a quote (doubled), a line
// break; a port or a path holding one stays one field.
TEST(StationSummaryCsv, FieldsAreQuotedWhereTheyMustBe) {
  struct Case {
    const char* path;
    const char* field;
  };
  const Case cases[] = {
      {"/r/KVR_2345.htm", "/r/KVR_2345.htm"},
      {"/r/a,b/KVR_2345.htm", "\"/r/a,b/KVR_2345.htm\""},
      {"/r/the \"lab\"/KVR_2345.htm", "\"/r/the \"\"lab\"\"/KVR_2345.htm\""},
      {"/r/\"", "\"/r/\"\"\""},
      {"/r/two\r\nlines", "\"/r/two\r\nlines\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    StationSummary summary;
    StationUnitView unit = Unit("/dev/ttyUSB1", UnitPhase::Done, true);
    unit.serial = "2345";
    unit.outcome = "ok";
    unit.durationMs = 71000;
    unit.attempts = 1;
    unit.reportPath = c.path;
    unit.logPath = "/r/updater-ttyUSB1.log";
    summary.units.push_back(unit);
    EXPECT_EQ(StationSummaryCsv(summary),
              std::string("port,serial,outcome,succeeded,reason,operator,cod_file,duration_ms,attempts,"
                          "report,log\r\n/dev/ttyUSB1,2345,ok,yes,,,,71000,1,") +
                  c.field + ",/r/updater-ttyUSB1.log\r\n");
  }
}

}  // namespace
}  // namespace velunor
