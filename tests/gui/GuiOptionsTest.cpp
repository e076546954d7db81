// The desktop program's command line and its no-display line.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/Catalog.h"
#include "gui/GuiOptions.h"

namespace velunor::gui {
namespace {

// Checks the desktop program's start-up decisions without opening a window. Table rows run through
// ParseGuiOptions, and each is compared either by its error text or by the options it yields. The
// remaining tests cover the no-display message, the removal of Qt's own options from argv before
// parsing, and the help text. They share no state, so they can run in any order.
struct OptionsCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string port;   // "" for none
  bool log, production, keepSettings;
  std::string error;
  // The default lets rows that have no capture leave the field out.
  std::string capture = "";   // "" for none
};

// Each name becomes part of a test name, so it must be unique and use only letters, digits and
// underscores.
const OptionsCase kOptionsCases[] = {
    {"none", {}, "", false, false, false, ""},
    {"all", {"--port", "/dev/ttyS0", "--log", "--production", "--keep-settings"},
     "/dev/ttyS0", true, true, true, ""},
    {"port_with_equals", {"--port=/dev/serial/by-id/usb-x"}, "/dev/serial/by-id/usb-x",
     false, false, false, ""},
    {"port_without_value", {"--port"}, "", false, false, false, "option --port needs a value"},
    {"capture", {"--capture", "line.capture"}, "", false, false, false, "", "line.capture"},
    {"capture_with_equals", {"--capture=/tmp/c"}, "", false, false, false, "", "/tmp/c"},
    {"capture_without_value", {"--capture"}, "", false, false, false,
     "option --capture needs a value"},
    {"unknown", {"--bogus"}, "", false, false, false, "unknown argument: --bogus"},
};

// GoogleTest finds this by argument lookup and shows the row's name when a case fails.
void PrintTo(const OptionsCase& c, std::ostream* out) { *out << c.name; }

class GuiOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(GuiOptionsTest, Parses) {
  const OptionsCase& c = GetParam();
  const GuiParseResult result = ParseGuiOptions(c.arguments);
  EXPECT_EQ(result.error, c.error);
  if (!c.error.empty()) return;
  EXPECT_EQ(result.options.port.value_or(""), c.port);
  EXPECT_EQ(result.options.run.logToFile, c.log);
  EXPECT_EQ(result.options.run.productionMode, c.production);
  EXPECT_EQ(result.options.run.overwriteSettings, !c.keepSettings);
  EXPECT_EQ(result.options.capture.value_or(""), c.capture);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, GuiOptionsTest, ::testing::ValuesIn(kOptionsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GuiOptions, NoDisplayIsOneLineNamingTheTerminalWizard) {
  // One of the three arguments is enough for an empty reason, whichever position it stands in.
  EXPECT_EQ(NoDisplayReason(":0", nullptr, nullptr), "");
  EXPECT_EQ(NoDisplayReason(nullptr, "wayland-0", nullptr), "");
  EXPECT_EQ(NoDisplayReason(nullptr, nullptr, "offscreen"), "");
  const std::string reason = NoDisplayReason("", nullptr, nullptr);
  EXPECT_NE(reason.find("no display"), std::string::npos);
  EXPECT_NE(reason.find("velunor-updater-cli"), std::string::npos);
  EXPECT_EQ(reason.find('\n'), std::string::npos);
}

// Qt's single-dash options and their values go to Qt; the short options every program
// shares stay ours, with the value of -p.
TEST(GuiOptions, ShortOptionsAreNotTakenForQtsOwn) {
  // Nine entries go in and six come out: the program name goes, "-platform" takes "offscreen" with
  // it, and "-p" keeps its device path.
  const char* argv[] = {"velunor-updater", "-platform", "offscreen", "-p", "/dev/ttyUSB0",
                        "-v", "-q", "-h", "--log"};
  const std::vector<std::string> arguments =
      ArgumentsWithoutQtOptions(static_cast<int>(std::size(argv)), const_cast<char**>(argv));
  EXPECT_EQ(arguments, (std::vector<std::string>{"-p", "/dev/ttyUSB0", "-v", "-q", "-h", "--log"}));
  const GuiParseResult parsed = ParseGuiOptions(arguments);
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.port, "/dev/ttyUSB0");
  EXPECT_TRUE(parsed.options.verbose && parsed.options.quiet && parsed.options.help);
}

TEST(GuiOptions, HelpNamesEveryOption) {
  // The comma in "-p," and "-h," makes the search find the short option itself; a bare "-p" would
  // also match inside "--port".
  for (const char* option : {"--port", "--log", "--production", "--keep-settings", "--no-retry", "--capture",
                             "--version", "-p,", "--quiet", "--verbose", "-h,", "Exit status"}) {
    EXPECT_NE(GuiHelpText().find(option), std::string::npos) << option;
  }
}

// The German help is found whole (an English help changed without its German shows in
// English), names every option the English names, and keeps to the English's widest line.
TEST(GuiOptions, HelpInGerman) {
  const std::string english = GuiHelpText();
  const std::string german = ShownText(Language::German, english);
  EXPECT_EQ(german.rfind("Aufruf: velunor-updater [OPTION]...\n", 0), 0u) << german;
  const auto widest = [](const std::string& text) {
    std::size_t most = 0;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      most = std::max(most, end - start);
    }
    return most;
  };
  EXPECT_LE(widest(german), widest(english));
  for (const char* option : {"--port", "--log", "--production", "--keep-settings", "--no-retry", "--attempts",
                             "--capture", "--lang", "--quiet", "--verbose", "--version", "--help"}) {
    EXPECT_NE(german.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace velunor::gui
