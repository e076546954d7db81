#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "TestSession.h"
#include "app/ConfigDialog.h"
#include "app/ParamDialog.h"
#include "app/SerialDialog.h"
#include "cli/CliOptions.h"
#include "cli/TerminalDesktop.h"
#include "core/ControlIds.h"
#include "core/SettingNames.h"

namespace velunor::cli {
namespace {

struct Terminal {
  explicit Terminal(const std::string& input) : in(input), desktop(in, out, false) {}
  std::istringstream in;
  std::ostringstream out;
  TerminalDesktop desktop;
};

TEST(TerminalDesktop, MessageBoxAnswers) {
  struct Case {
    const char* name;
    MbButtons buttons;
    std::string input;
    int expected;
    std::string leftOver;   // what the box must not have read
    std::optional<int> safeAnswer = std::nullopt;
  };
  const Case cases[] = {
      {"first letter", MbButtons::YesNoCancel, "y\nrest\n", kIdYes, "rest"},
      {"name, any case", MbButtons::YesNoCancel, "No\n", kIdNo, ""},
      {"wrong answer is asked again", MbButtons::YesNo, "maybe\nn\n", kIdNo, ""},
      {"OK alone needs no answer", MbButtons::Ok, "y\n", kIdOk, "y"},
      {"end of input: Cancel", MbButtons::YesNoCancel, "", kIdCancel, ""},
      {"end of input: No", MbButtons::YesNo, "", kIdNo, ""},
      {"end of input: Abort", MbButtons::AbortRetryIgnore, "", kIdAbort, ""},
      {"end of input: Cancel of OK/Cancel", MbButtons::OkCancel, "", kIdCancel, ""},
      {"end of input: Yes to abort", MbButtons::YesNo, "", kIdYes, "", kIdYes},
      {"typed No to abort", MbButtons::YesNo, "n\n", kIdNo, "", kIdYes},
      {"retry", MbButtons::AbortRetryIgnore, "r\n", kIdRetry, ""},
      {"ignore", MbButtons::AbortRetryIgnore, "i\n", kIdIgnore, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t(c.input);
    MessageBoxRequest request{"text", "Caption", c.buttons, MbIcon::Question};
    request.safeAnswer = c.safeAnswer;
    EXPECT_EQ(t.desktop.MessageBox(request), c.expected);
    std::string rest;
    std::getline(t.in, rest);
    EXPECT_EQ(rest, c.leftOver);
  }
}

// Once a signal has come, the terminal asks nothing more and prints nothing of what the
// run's cut line makes it say: every question takes its safe answer without reading the
// input; the run's last line is still printed, on a line of its own.
TEST(TerminalDesktop, AfterASignalNothingIsAskedOrSaidButTheLastLine) {
  struct Signalled final : StopRequest {
    int signal = 0;
    int Signal() const override { return signal; }
  } stop;
  Terminal t("y\nrest\n");
  t.desktop.SetStopRequest(stop);
  t.desktop.Print("before");
  stop.signal = 15;
  EXPECT_EQ(t.desktop.MessageBox({"Abort programming?", "Velunor", MbButtons::YesNo,
                                  MbIcon::Question, MbOwner::MainWindow}),
            kIdNo);
  EXPECT_EQ(t.desktop.ReadAnswer("Operator name: "), std::nullopt);
  t.desktop.Print("Error during writing program to PLC!");
  t.desktop.PrintLast("Interrupted during the transfer.");
  EXPECT_EQ(t.out.str(), "before\nInterrupted during the transfer.\n");
  std::string leftOver;
  std::getline(t.in, leftOver);
  EXPECT_EQ(leftOver, "y");
}

TEST(TerminalDesktop, ConfigurationPagesFromDigits) {
  test::TestSession s;
  ResetConfigPages(s.state());
  // Miravel, Mirrored, Below opening, UHS, Lift, CO2 and O2; a wrong digit is asked again.
  Terminal t("8\n2\n7\n2\n2\n3\n13\n\n");
  ConfigDialog dialog(s.session);
  EXPECT_EQ(t.desktop.RunModalDialog(dialog), kConfigEndNext);
  EXPECT_EQ(s.state().wizard.flagWord3000, 0xD0C0);
  EXPECT_EQ(s.state().wizard.flagWord3100, 0xA000);
  EXPECT_NE(t.out.str().find("Flags = 0xD0C0, 0xA000"), std::string::npos);
  EXPECT_NE(t.out.str().find("Type the digit of one option."), std::string::npos);
}

TEST(TerminalDesktop, EmptyAnswerOnAPageWithoutChoiceSaysWhyItAsksAgain) {
  test::TestSession s;
  ResetConfigPages(s.state());
  Terminal t("\n1\n");   // Next with nothing chosen, then Kivora 40; then end of input
  ConfigDialog dialog(s.session);
  t.desktop.RunModalDialog(dialog);
  const std::string shown = t.out.str();
  const auto why = shown.find("No option is chosen on this page yet");
  ASSERT_NE(why, std::string::npos) << shown;
  EXPECT_LT(why, shown.find("Handler configuration"));
}

TEST(TerminalDesktop, ConfigurationBackNoneAndEndOfInput) {
  test::TestSession s;
  ResetConfigPages(s.state());
  Terminal t("9\nback\n9\n1\n2\nnone\n");   // then end of input on the result page
  ConfigDialog dialog(s.session);
  EXPECT_EQ(t.desktop.RunModalDialog(dialog), kConfigEndCancel);
  EXPECT_EQ(s.state().wizard.flagWord3000, 0x1800);
  EXPECT_EQ(s.state().wizard.flagWord3100, 0x0040);
}

TEST(TerminalDesktop, SerialDialogStaysOpenOnZeroAndTakesCustomerInProduction) {
  test::TestSession s;
  s.state().options.productionMode = true;
  s.settings.Put(setting::kLastCustomer, "Old customer");
  Terminal t("abc\n\n\n1234\nNew customer\n-\n");
  SerialDialog dialog(s.session);
  EXPECT_EQ(t.desktop.RunModalDialog(dialog), kIdOk);
  EXPECT_EQ(s.state().wizard.enteredSerial, 1234);
  EXPECT_EQ(s.state().wizard.customerText, "New customer");
  EXPECT_EQ(s.state().wizard.commentText, "");
}

TEST(TerminalDesktop, SerialDialogCancelAtEndOfInput) {
  test::TestSession s;
  Terminal t("");
  SerialDialog dialog(s.session);
  EXPECT_EQ(t.desktop.RunModalDialog(dialog), kIdCancel);
}

TEST(TerminalDesktop, ParameterRowsPairEachLabelWithItsEdit) {
  test::TestSession s;
  s.state().image.paramCount = 3;
  s.state().image.ParamTable[0] = {"DM20: Z offset", 0x20, 100};
  s.state().image.ParamTable[1] = {"DM22: Transfer Z position", -1, -1};
  s.state().image.ParamTable[2] = {"TM48: Maximum showel speed", 0x64, 30};
  Terminal t("2=5\n3=45 1=-7\n\n");   // the row not found cannot be changed
  ParamDialog dialog(s.session);
  EXPECT_EQ(t.desktop.RunModalDialog(dialog), kParamNextId);
  EXPECT_EQ(s.state().image.ParamTable[0].value, -7);
  EXPECT_EQ(s.state().image.ParamTable[1].value, -1);
  EXPECT_EQ(s.state().image.ParamTable[2].value, 45);
  const std::string shown = t.out.str();
  EXPECT_NE(shown.find("KVR Parameters: Parameters Editing\n"
                       "  1. DM20: Z offset = 100\n"
                       "  2. DM22: Transfer Z position = -1  (not found, cannot be changed)\n"
                       "  3. TM48: Maximum showel speed = 30\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("  3. TM48: Maximum showel speed = 45\n"), std::string::npos);
}

TEST(TerminalDesktop, AParameterWithoutANumberIsAskedAgain) {
  test::TestSession s;
  s.state().image.paramCount = 1;
  s.state().image.ParamTable[0] = {"DM20: Z offset", 0x20, 100};
  Terminal t("1=l5\n\n1=15\n\n");
  ParamDialog dialog(s.session);
  EXPECT_EQ(t.desktop.RunModalDialog(dialog), kParamNextId);
  EXPECT_EQ(s.state().image.ParamTable[0].value, 15);
  const std::string shown = t.out.str();
  EXPECT_NE(shown.find("Row 1: Please enter a number.\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("  1. DM20: Z offset = l5\n"), std::string::npos);
}

TEST(TerminalDesktop, OpenFile) {
  struct Case {
    const char* name;
    std::string input;
    bool chosen;
    std::string path;
  };
  const Case cases[] = {
      {"default extension", "/tmp/new\n", true, "/tmp/new.cod"},
      {"own extension", "/tmp/x.UPD\n", true, "/tmp/x.UPD"},
      {"a name ending in a dot", "/tmp/x.\n", true, "/tmp/x.cod"},
      {"empty line cancels", "\n", false, ""},
      {"end of input cancels", "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t(c.input);
    const OpenFileResult result =
        t.desktop.OpenFile({"Open COD File for 1234", {{"COD File (*.COD)", "*.COD"}}, 0, "", "cod"});
    EXPECT_EQ(result.chosen, c.chosen);
    EXPECT_EQ(result.path, c.path);
    EXPECT_EQ(result.extendedError, 0u);
  }
}

TEST(TerminalDesktop, HeadingStatusAndTextsAreShownOnceInUtf8) {
  Terminal t("");
  t.desktop.SetElementText(ctl::kHeading, "Welcome");
  t.desktop.SetElementText(ctl::kHeading, "Welcome");
  t.desktop.SetElementText(ctl::kStatusLine, "Update completed successfully! \r Please power-cycle");
  t.desktop.SetElementText(ctl::kStatusLine, "M\xFCller");
  EXPECT_EQ(t.out.str(), "== Welcome ==\nUpdate completed successfully! \n Please power-cycle\nM\xC3\xBCller\n");
}

TEST(CliOptions, UsageErrorsAndValues) {
  EXPECT_EQ(ParseCliOptions({"--port", "/dev/ttyS0", "--log"}).options.port, "/dev/ttyS0");
  EXPECT_EQ(ParseCliOptions({"--operator=Anna"}).options.operatorName, "Anna");
  EXPECT_TRUE(ParseCliOptions({"--keep-settings"}).options.keepSettings);
  EXPECT_EQ(ParseCliOptions({"--bogus"}).error, "unknown argument: --bogus");
  EXPECT_EQ(ParseCliOptions({"--port"}).error, "option --port needs a value");
  EXPECT_EQ(ParseCliOptions({"--download"}).error, "--download needs --port NAME");
}

}  // namespace
}  // namespace velunor::cli
