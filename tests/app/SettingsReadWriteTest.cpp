/*
 * Checks how named settings are read and written through a session: when a stored value is handed
 * back, what a failed read leaves in the log, and which stored names and version text must stay
 * fixed. The tests of reads and writes build a fresh TestSession and act through ReadSetting and
 * WriteSetting; where logging matters they switch the log file on, close it and read its lines
 * back. The last test puts its own store under a second session to follow a store's problem text
 * into the log.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TestSession.h"
#include "core/SettingNames.h"
#include "core/Version.h"
#include "log/EventLog.h"
#include "log/Settings.h"

namespace velunor {
namespace {

using test::TestSession;

// The capacity counts a terminator: 254 characters need 255 and fit, 255 need 256 and do not. A
// value too long comes back empty, not cut short, and is logged; a stored empty value also reads
// as empty but logs nothing.
TEST(Settings, CapacityRule) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::size_t capacity;
    std::string expected;
    const char* logLine;   // the one line logged; null: none
  };
  const Case cases[] = {
      {"missing", std::nullopt, 255, "", "  5000 Setting not stored           - Last Port"},
      {"fits with its terminator", std::string(254, 'a'), 255, std::string(254, 'a'), nullptr},
      {"one too long", std::string(255, 'a'), 255, "", "  5000 Registry operation error     - Read"},
      {"empty value", std::string(), 254, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    t.state().options.logToFile = true;
    if (c.stored) t.settings.Put("Last Port", *c.stored);
    EXPECT_EQ(ReadSetting(t.session, "Last Port", c.capacity), c.expected);
    CloseLogFile(t.session);
    const auto lines = test::ReadLines(LogFilePath(t.session));
    if (c.logLine) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], c.logLine);
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

TEST(Settings, WriteThenRead) {
  TestSession t;
  WriteSetting(t.session, "Operator 0", "Anna");
  EXPECT_EQ(ReadSetting(t.session, "Operator 0", 254), "Anna");
}

TEST(Settings, VersionString) { EXPECT_EQ(GetVersionString(), "4.7.0.0"); }

}  // namespace
}  // namespace velunor

namespace velunor {
namespace {

// Settings files and registries written by earlier versions hold these names; a renamed
// constant would silently lose every stored value.
TEST(Settings, StoredNamesStayAsWritten) {
  // The first half is a std::string so that EXPECT_EQ compares the text; two char pointers would
  // be compared by address.
  const std::pair<std::string, const char*> names[] = {
      {setting::kLastPort, "Last Port"},         {setting::kLastOperator, "Last Operator"},
      {setting::kLastCustomer, "Last Customer"}, {setting::kLastComment, "Last Comment"},
      {setting::kServiceCode, "Service Code"},   {setting::Operator(0), "Operator 0"},
      {setting::Operator(12), "Operator 12"},
  };
  for (const auto& [name, stored] : names) EXPECT_EQ(name, stored);
}

// A store that cannot keep the settings says why once, in the log, and the run goes on:
// further reads and writes with the same problem add nothing.
TEST(Settings, AStoresProblemIsLoggedOnceEachTimeItChanges) {
  struct RefusingStore final : SettingsStore {
    std::optional<std::string> Get(const std::string&) override { return std::nullopt; }
    void Put(const std::string&, const std::string&) override {}
    std::string Problem() const override { return problem; }
    std::string problem = "/home/a/VelunorUpdater.conf is a FIFO, not read: settings are not saved";
  } store;
  TestSession t;
  // The second session borrows the clock, ports, files and platform of t, so t and store are
  // declared before it and outlive it.
  Session session(t.clock, store, t.ports, t.files, t.session.platform);
  session.state.options.logToFile = true;
  ReadSetting(session, "Last Port", 255);
  WriteSetting(session, "Last Port", "/dev/ttyUSB0");
  WriteSetting(session, "Operator 1", "Anna");
  // Three calls met the first text and one meets this one, yet two lines are expected: one for
  // each text.
  store.problem = "cannot write /home/a/VelunorUpdater.conf: No space left on device: settings are not saved";
  WriteSetting(session, "Operator 2", "Ben");
  CloseLogFile(session);
  std::vector<std::string> logged;
  // The plural " Settings " picks out the store's problem lines; a "Setting not stored" line does
  // not match it.
  for (const std::string& line : test::ReadLines(LogFilePath(session))) {
    if (line.find(" Settings ") != std::string::npos) logged.push_back(line.substr(line.find(" - ") + 3));
  }
  EXPECT_EQ(logged, (std::vector<std::string>{
                        "/home/a/VelunorUpdater.conf is a FIFO, not read: settings are not saved",
                        "cannot write /home/a/VelunorUpdater.conf: No space left on device: "
                        "settings are not saved"}));
}

}  // namespace
}  // namespace velunor
