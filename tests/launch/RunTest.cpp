// A Run on this machine (named in full below: a test has a Run of its own): a capture that cannot be made opens no run, and closing ends, once,
// what the session left open (the run record and the log file).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MiniJson.h"
#include "TempDir.h"
#include "app/RunRecord.h"
#include "app/Wizard.h"
#include "core/Session.h"
#include "launch/Run.h"
#include "log/EventLog.h"
#include "platform/NativePlatform.h"

namespace velunor {
namespace {

RunSetup SetupIn(const test::TempDir& dir) {
  RunSetup setup;
  Platform platform = NativePlatform();
  platform.rootFolder = dir.path();
  setup.platform = std::move(platform);
  setup.settings = std::make_unique<MemorySettingsStore>();
  return setup;
}

TEST(LaunchRun, ACaptureThatCannotBeMadeOpensNoRun) {
  test::TempDir dir;
  RunSetup setup = SetupIn(dir);
  setup.capturePath = dir.File("missing-folder/line.capture");
  std::string captureError;
  EXPECT_EQ(velunor::Run::Open(std::move(setup), captureError), nullptr);
  EXPECT_FALSE(captureError.empty());
}

TEST(LaunchRun, CloseRecordsTheOpenRunAndClosesTheLogOnce) {
  test::TempDir dir;
  RunSetup setup = SetupIn(dir);
  setup.logToFile = true;
  setup.capturePath = dir.File("line.capture");
  std::string captureError;
  std::unique_ptr<velunor::Run> run = velunor::Run::Open(std::move(setup), captureError);
  ASSERT_NE(run, nullptr) << captureError;
  Session& session = run->session();
  BeginRun(session);
  LogEvent(session, EV_INFO, "Message", "left at the transfer page");
  ASSERT_NE(session.state.report.logStream, nullptr);

  run->Close();
  EXPECT_EQ(session.state.report.logStream, nullptr);
  run.reset();   // a second close adds nothing
  const auto lines = test::ReadLines(dir.File(kRunsFileName));
  ASSERT_EQ(lines.size(), 1u);
  const auto record = test::ParseJson(lines[0]);
  ASSERT_TRUE(record) << lines[0];
  EXPECT_EQ((*record)["outcome"].text, "cancelled");
  EXPECT_EQ((*record)["heading"].text, kNotCompleteHeading);
  EXPECT_NE(test::ReadFileBytes(dir.File("updater.log")).find("left at the transfer page"),
            std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(dir.File("line.capture")).rfind("# velunor line capture 1", 0), 0u);
}

// Each run's part of the log begins with its start time, the version and the command line
// this machine reports (quoted as a shell takes it back).
TEST(LaunchRun, TheLogOfARunBeginsWithItsHeader) {
  test::TempDir dir;
  const std::string ownCommandLine = NativePlatform().commandLine;
  EXPECT_NE(ownCommandLine.find("test_launch"), std::string::npos) << ownCommandLine;
  for (const char* text : {"first", "second"}) {
    RunSetup setup = SetupIn(dir);
    setup.logToFile = true;
    setup.platform->utcNow = [] { return UtcTime{2026, 12, 21, 21, 14, 25}; };
    setup.platform->commandLine = "velunor-updater-cli --port '/dev/serial/by-id/usb-A B' --log";
    std::string captureError;
    std::unique_ptr<velunor::Run> run = velunor::Run::Open(std::move(setup), captureError);
    ASSERT_NE(run, nullptr) << captureError;
    LogEvent(run->session(), EV_INFO, "Start", text);
    LogEvent(run->session(), EV_INFO, "Note", text);
    run->Close();
  }
  const auto lines = test::ReadLines(dir.File("updater.log"));
  const std::string header =
      "=== 2026-12-21 21:14:25 UTC, version 4.7.0.0: velunor-updater-cli --port "
      "'/dev/serial/by-id/usb-A B' --log";
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], header);
  EXPECT_NE(lines[2].find("Note                         - first"), std::string::npos);
  EXPECT_EQ(lines[3], header);
}

}  // namespace
}  // namespace velunor
