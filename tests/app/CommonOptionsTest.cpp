// The options every program shares: one table with each program's own added after it, and
// the rule that picks the capture file.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/CommonOptions.h"

namespace velunor {
namespace {

// One row of the capture rules. The variable's value is handed straight to CapturePath, so the
// tests depend on no real environment.
struct CaptureCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* captureVariable;   // $VELUNOR_CAPTURE, null when unset
  std::string path;              // "" for no capture
};

// The option wins whenever it is given, even when empty: "--capture=" beside the variable
// field.capture gives no capture at all. An option not given must therefore stay distinct from one
// given empty.
const CaptureCase kCaptureCases[] = {
    {"neither", {}, nullptr, ""},
    {"variable_alone", {}, "field.capture", "field.capture"},
    {"option_alone", {"--capture", "line.capture"}, nullptr, "line.capture"},
    {"option_before_variable", {"--capture=line.capture"}, "field.capture", "line.capture"},
    {"empty_option_turns_the_variable_off", {"--capture="}, "field.capture", ""},
    {"empty_variable", {}, "", ""},
};

// GoogleTest finds this by its signature and prints the row's name in a failure instead of its raw
// bytes.
void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }

class CapturePathTest : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CapturePathTest, OptionElseVariable) {
  const CaptureCase& c = GetParam();
  CommonOptions options;
  // The parser reports success as an empty error text.
  ASSERT_EQ(ParseCommandLine(c.arguments, WithCommonOptions(options)), "");
  EXPECT_EQ(CapturePath(options, c.captureVariable), c.path);
}

// The row names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rules, CapturePathTest, ::testing::ValuesIn(kCaptureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommonOptions, SharedAndOwnOptionsParseTogether) {
  CommonOptions options;
  bool json = false;
  std::optional<std::string> operatorName;
  const CommandLineOption own[] = {{"--json", nullptr, &json}, {"--operator", &operatorName}};
  const std::vector<std::string> arguments = {"--port", "COM3", "--json", "--log", "--production",
                                              "--keep-settings", "--operator=Anna", "-h", "--version",
                                              "--no-retry"};
  ASSERT_EQ(ParseCommandLine(arguments, WithCommonOptions(options, own)), "");
  EXPECT_EQ(options.port, "COM3");
  EXPECT_TRUE(options.run.logToFile && options.run.productionMode);
  EXPECT_FALSE(options.run.overwriteSettings || options.run.repeatExchanges);
  EXPECT_TRUE(options.help && options.version);
  EXPECT_TRUE(json);
  EXPECT_EQ(operatorName, "Anna");

  CommonOptions shared;
  EXPECT_EQ(ParseCommandLine({"--json"}, WithCommonOptions(shared)), "unknown argument: --json");
}

// --attempts takes a whole number from 1 to 10; anything else is wrong usage.
TEST(CommonOptions, AttemptsTakeANumberFromOneToTen) {
  struct Case {
    const char* text;
    int attempts;   // 0: refused
  };
  const Case cases[] = {{"1", 1}, {"3", 3}, {"10", 10}, {" 4 ", 4}, {"0", 0}, {"11", 0},
                        {"-1", 0}, {"3x", 0}, {"", 0}, {"100", 0}, {"2 5", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CommonParseResult parsed = ParseCommonOptions({std::string("--attempts=") + c.text});
    EXPECT_EQ(WriteAttemptsOption(parsed.options), c.attempts);
    EXPECT_EQ(parsed.error.empty(), c.attempts != 0) << parsed.error;
  }
  EXPECT_EQ(WriteAttemptsOption(ParseCommonOptions({}).options), 0);
}

}  // namespace
}  // namespace velunor
