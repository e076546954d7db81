// The log file is written in text mode, so on Windows its lines end in CR LF. (No windows.h
// here: its MessageBox macro would rename the desktop's member.)
#include <gtest/gtest.h>

#include "TestSession.h"
#include "log/EventLog.h"

namespace velunor {
namespace {

TEST(LogFile, LinesEndInCarriageReturnAndLineFeed) {
  test::TestSession t;
  t.state().options.logToFile = true;
  LogEvent(t.session, EV_INFO, "COM port", "COM1");
  LogEvent(t.session, EV_INFO, "Open COM port", "COM port opened successfully");
  CloseLogFile(t.session);
  const std::string bytes = test::ReadFileBytes(LogFilePath(t.session));
  EXPECT_EQ(bytes,
            "  5000 COM port                     - COM1\r\n"
            "  5000 Open COM port                - COM port opened successfully\r\n");
}

}  // namespace
}  // namespace velunor
