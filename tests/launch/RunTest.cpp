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

}  // namespace
}  // namespace velunor
