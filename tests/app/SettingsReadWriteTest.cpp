#include <gtest/gtest.h>

#include "TestSession.h"
#include "core/SettingNames.h"
#include "core/Version.h"
#include "log/EventLog.h"
#include "log/Settings.h"

namespace velunor {
namespace {

using test::TestSession;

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
  const std::pair<std::string, const char*> names[] = {
      {setting::kLastPort, "Last Port"},         {setting::kLastOperator, "Last Operator"},
      {setting::kLastCustomer, "Last Customer"}, {setting::kLastComment, "Last Comment"},
      {setting::kServiceCode, "Service Code"},   {setting::Operator(0), "Operator 0"},
      {setting::Operator(12), "Operator 12"},
  };
  for (const auto& [name, stored] : names) EXPECT_EQ(name, stored);
}

}  // namespace
}  // namespace velunor
