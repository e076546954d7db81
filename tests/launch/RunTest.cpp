// A Run on this machine (named in full below: a test has a Run of its own): a capture that cannot be made opens no run, and closing ends, once,
// what the session left open (the run record and the log file).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MiniJson.h"
#include "TempDir.h"
#include "app/RunRecord.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/Session.h"
#include "core/SettingNames.h"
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

// The checks around the write are on for a run when its command line asks for them or the
// stored Options boxes have them on; neither, and they are off.
TEST(LaunchRun, TheChecksAroundTheWriteFollowTheCommandLineOrTheSettings) {
  struct Case {
    const char* name;
    bool optionGiven;
    const char* stored;   // the settings' value; nullptr: unset
    bool on;
  };
  const Case cases[] = {
      {"neither", false, nullptr, false},
      {"command line", true, nullptr, true},
      {"stored on", false, "1", true},
      {"stored off, command line", true, "0", true},
      {"stored off", false, "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    RunSetup setup = SetupIn(dir);
    auto settings = std::make_unique<MemorySettingsStore>();
    if (c.stored != nullptr) {
      settings->values[setting::kVerifyAfterWrite] = c.stored;
      settings->values[setting::kSkipIdentical] = c.stored;
    }
    setup.settings = std::move(settings);
    setup.options.verifyAfter = setup.options.skipIdentical = c.optionGiven;
    std::string captureError;
    const std::unique_ptr<velunor::Run> run = velunor::Run::Open(std::move(setup), captureError);
    ASSERT_NE(run, nullptr) << captureError;
    EXPECT_EQ(run->session().state.options.verifyAfter, c.on);
    EXPECT_EQ(run->session().state.options.skipIdentical, c.on);
  }
}

// The repeats and the number of program writes: the command line wins over the stored
// Options box in both directions it can (--no-retry over a stored "on", --attempts over a
// stored number); a stored value that is no number from 1 to 10 gives the default 3.
TEST(LaunchRun, TheRepeatsFollowTheCommandLineOverTheSettings) {
  struct Case {
    const char* name;
    bool noRetry;
    int attempts;             // --attempts; 0: not given
    const char* storedRepeat;     // nullptr: unset
    const char* storedAttempts;   // nullptr: unset
    bool repeat;
    int writes;
  };
  const Case cases[] = {
      {"nothing given, nothing stored", false, 0, nullptr, nullptr, true, 3},
      {"--no-retry over a stored on", true, 0, "1", nullptr, false, 3},
      {"--no-retry, nothing stored", true, 0, nullptr, nullptr, false, 3},
      {"stored off", false, 0, "0", nullptr, false, 3},
      {"stored number", false, 0, nullptr, "7", true, 7},
      {"--attempts over a stored number", false, 5, nullptr, "7", true, 5},
      {"a stored number out of bounds", false, 0, nullptr, "11", true, 3},
      {"a stored text", false, 0, nullptr, "x", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    // From the command line as a program reads it.
    std::vector<std::string> arguments;
    if (c.noRetry) arguments.push_back("--no-retry");
    if (c.attempts > 0) arguments.push_back("--attempts=" + std::to_string(c.attempts));
    const CommonParseResult parsed = ParseCommonOptions(arguments);
    ASSERT_EQ(parsed.error, "");
    RunSetup setup = SetupFromOptions(parsed.options);
    const RunSetup place = SetupIn(dir);
    setup.platform = place.platform;
    auto settings = std::make_unique<MemorySettingsStore>();
    if (c.storedRepeat != nullptr) settings->values[setting::kRepeatExchanges] = c.storedRepeat;
    if (c.storedAttempts != nullptr) settings->values[setting::kWriteAttempts] = c.storedAttempts;
    setup.settings = std::move(settings);
    std::string captureError;
    const std::unique_ptr<velunor::Run> run = velunor::Run::Open(std::move(setup), captureError);
    ASSERT_NE(run, nullptr) << captureError;
    EXPECT_EQ(run->session().state.options.repeatExchanges, c.repeat);
    EXPECT_EQ(run->session().state.options.writeAttempts, c.writes);
  }
}

TEST(LaunchRun, CloseRecordsTheOpenRunAndClosesTheLogOnce) {
  test::TempDir dir;
  RunSetup setup = SetupIn(dir);
  setup.options.logToFile = true;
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
  // The line was never used: no capture was written.
  EXPECT_FALSE(test::FileExists(dir.File("line.capture")));
}

// --capture names a file before anything touches the line: an existing file that is not a
// capture is refused with what its first line says, and a run that never uses the line
// (a port list) leaves whatever is there as it was.
TEST(LaunchRun, ACaptureReplacesOnlyACaptureAndOnlyWhenTheLineIsUsed) {
  struct Case { const char* name; const char* existing; const char* refusal; };
  const Case cases[] = {
      {"a document", "Quarterly figures\nmore\n",
       "it is not a line capture (its first line is \"Quarterly figures\"); name a new file or a "
       "capture to replace"},
      {"an earlier capture", "# velunor line capture 1\n0 open /dev/ttyUSB0 9600 8E1 raw\n", ""},
      {"an empty file", "", ""},
      {"no file", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.File("line.capture");
    if (c.existing) test::WriteFileBytes(path, c.existing);
    RunSetup setup = SetupIn(dir);
    setup.capturePath = path;
    std::string captureError;
    std::unique_ptr<velunor::Run> run = velunor::Run::Open(std::move(setup), captureError);
    EXPECT_EQ(captureError, c.refusal);
    EXPECT_EQ(run == nullptr, *c.refusal != '\0');
    if (run) {
      InitMainWindow(run->session());   // the port list's probes
      run.reset();
    }
    EXPECT_EQ(test::FileExists(path), c.existing != nullptr);
    if (c.existing) {
      EXPECT_EQ(test::ReadFileBytes(path), c.existing);
    }
  }
}

// Each run's part of the log begins with its start time, the version and the command line
// this machine reports (quoted as a shell takes it back).
TEST(LaunchRun, TheLogOfARunBeginsWithItsHeader) {
  test::TempDir dir;
  const std::string ownCommandLine = NativePlatform().commandLine;
  EXPECT_NE(ownCommandLine.find("test_launch"), std::string::npos) << ownCommandLine;
  for (const char* text : {"first", "second"}) {
    RunSetup setup = SetupIn(dir);
    setup.options.logToFile = true;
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
  // Each header begins its run's part; the run's own lines follow it.
  std::vector<std::size_t> headers;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k] == header) headers.push_back(k);
  }
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0], 0u);
  const auto noteAt = [&lines](const char* text) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (lines[k].find(std::string("Note                         - ") + text) != std::string::npos) return k;
    }
    return lines.size();
  };
  EXPECT_LT(noteAt("first"), headers[1]);
  EXPECT_GT(noteAt("second"), headers[1]);
  EXPECT_LT(noteAt("second"), lines.size());
}

}  // namespace
}  // namespace velunor
