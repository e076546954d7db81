#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

#include "TestSession.h"
#include "app/ExitStatus.h"
#include "app/ConfigDialog.h"
#include "app/ParamDialog.h"
#include "app/SerialDialog.h"
#include "cli/CliOptions.h"
#include "cli/TerminalDesktop.h"
#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "core/SettingNames.h"

namespace velunor::cli {
namespace {

// A desktop over strings. The streams are declared before the desktop because members are built in
// declaration order and destroyed in reverse, so the desktop has both streams for its whole life.
struct Terminal {
  explicit Terminal(const std::string& input) : in(input), desktop(in, out, false) {}
  std::istringstream in;
  std::ostringstream out;
  TerminalDesktop desktop;
};

// Covers typed answers and the end of input. In the row "maybe\nn\n" the first line fits no
// button, so the box reads a second one and returns No; nothing is then left over.
TEST(TerminalDesktop, MessageBoxAnswers) {
  struct Case {
    const char* name;
    MbButtons buttons;
    std::string input;
    int expected;
    std::string leftOver;   // what the box must not have read
    // Replaces the answer a box falls back on at the end of input. A Yes/No box normally falls
    // back on No, but where Yes means abort the row sets kIdYes and expects Yes. An answer really
    // typed still wins over it.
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
    // Reads what the box left behind. The OK box must leave its "y" here, since it has nothing to
    // decide and would otherwise swallow the answer meant for the next question.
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
  // Answers given by --yes and --transfer are not printed either: there is no question above them.
  PreAnswers answers;
  answers.yes = true;
  answers.transfer = true;
  Terminal given("");
  given.desktop.SetStopRequest(stop);
  given.desktop.SetPreAnswers(answers);
  stop.signal = 15;
  given.desktop.MessageBox({"No communication", "Velunor", MbButtons::AbortRetryIgnore, MbIcon::Warning});
  given.desktop.MessageBox({"Abort programming?", "Velunor", MbButtons::YesNo, MbIcon::Question,
                            MbOwner::MainWindow, kIdYes});
  EXPECT_TRUE(given.desktop.AskToTransfer());
  EXPECT_EQ(given.out.str(), "");
  stop.signal = 0;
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

// The pages take 8, 2, 2, 2, 3 and 13, with the 7 refused in between and asked again on the same
// page. The 13 is not a number but two digits, options 1 and 3 of a page that allows several. The
// empty line at the end is Next on the result page.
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

// An empty line means Next, which a page that demands one option cannot grant while none is
// chosen. Without the printed reason the page would simply appear again.
TEST(TerminalDesktop, EmptyAnswerOnAPageWithoutChoiceSaysWhyItAsksAgain) {
  test::TestSession s;
  ResetConfigPages(s.state());
  Terminal t("\n1\n");   // Next with nothing chosen, then Kivora 40; then end of input
  ConfigDialog dialog(s.session);
  t.desktop.RunModalDialog(dialog);
  const std::string shown = t.out.str();
  const auto why = shown.find("No option is chosen on this page yet");
  ASSERT_NE(why, std::string::npos) << shown;
  // The reason must come before the following page's heading, that is, while the first page is
  // still being asked.
  EXPECT_LT(why, shown.find("Handler configuration"));
}

// The second line goes back from the second page, so the first 9 is given again and the walk
// continues with 1, 2 and "none", which chooses nothing on its page.
TEST(TerminalDesktop, ConfigurationBackNoneAndEndOfInput) {
  test::TestSession s;
  ResetConfigPages(s.state());
  Terminal t("9\nback\n9\n1\n2\nnone\n");   // then end of input on the result page
  ConfigDialog dialog(s.session);
  EXPECT_EQ(t.desktop.RunModalDialog(dialog), kConfigEndCancel);
  // The flag words hold the choices made so far although the dialog was cancelled. A caller must
  // therefore go by the dialog's result, not by whether the words are set.
  EXPECT_EQ(s.state().wizard.flagWord3000, 0x1800);
  EXPECT_EQ(s.state().wizard.flagWord3100, 0x0040);
}

// In production mode a pass asks three things: serial number, customer and comment. The first pass
// is "abc" and two empty lines; as "abc" gives no valid number the dialog stays open and asks all
// three again. In the second pass a lone "-" leaves the comment empty.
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

// With no input at all the dialog must end as cancelled instead of asking for a serial number
// forever.
TEST(TerminalDesktop, SerialDialogCancelAtEndOfInput) {
  test::TestSession s;
  Terminal t("");
  SerialDialog dialog(s.session);
  EXPECT_EQ(t.desktop.RunModalDialog(dialog), kIdCancel);
}

// Rows are typed counting from 1 while ParamTable counts from 0, so "3=45" changes entry 2. One
// line may hold several changes in any order, and the empty line is Next.
TEST(TerminalDesktop, ParameterRowsPairEachLabelWithItsEdit) {
  test::TestSession s;
  s.state().image.paramCount = 3;
  s.state().image.ParamTable[0] = {"DM20: Z offset", 0x20, 100};
  // The -1 pair makes this the row shown as not found. The input's "2=5" must leave it at -1,
  // since there is no place in the file for a new value.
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
  // The table is shown again after a change, so the operator sees the new value before going on.
  EXPECT_NE(shown.find("  3. TM48: Maximum showel speed = 45\n"), std::string::npos);
}

// A value is checked at Next, not while it is typed: "1=l5" (a letter l) is first shown in the
// table as it stands, then the empty line is refused with the row's hint. After "1=15" the second
// empty line goes through.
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

// What a word cannot carry, or a number with a letter behind it, is asked again with the
// hint that says why; the value taken is the one typed last.
TEST(TerminalDesktop, AParameterTheWordCannotCarryIsAskedAgain) {
  // The first row ends in a letter O, which must not be read as 37. The accepted range runs from
  // the lowest signed to the highest unsigned value of a 16-bit word, so a word may be entered
  // either way.
  struct Case { const char* typed; const char* hint; };
  const Case cases[] = {{"1=37O", "Row 1: Please enter a number.\n"},
                        {"1=70000", "Row 1: Please enter a number from -32768 to 65535.\n"},
                        {"1=-70000", "Row 1: Please enter a number from -32768 to 65535.\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    test::TestSession s;
    s.state().image.paramCount = 1;
    s.state().image.ParamTable[0] = {"DM20: Z offset", 0x20, 100};
    // The bad value, a refused Next, the good value and an accepted Next. Ending on -5 also shows
    // that the bad text left nothing behind in the table.
    Terminal t(std::string(c.typed) + "\n\n1=-5\n\n");
    ParamDialog dialog(s.session);
    EXPECT_EQ(t.desktop.RunModalDialog(dialog), kParamNextId);
    EXPECT_EQ(s.state().image.ParamTable[0].value, -5);
    EXPECT_NE(t.out.str().find(c.hint), std::string::npos) << t.out.str();
  }
}

// A serial number outside 1..65535 or with text beside it is refused with its message and
// asked again.
TEST(TerminalDesktop, ASerialNumberTheWordCannotCarryIsAskedAgain) {
  test::TestSession s;
  Terminal t("99999\n2345x\n2345\n");
  s.session.AttachDesktop(t.desktop);   // the dialog's box goes to the terminal
  SerialDialog dialog(s.session);
  EXPECT_EQ(t.desktop.RunModalDialog(dialog), kSerialNextId);
  EXPECT_EQ(s.state().wizard.enteredSerial, 2345);
  const std::string shown = t.out.str();
  std::size_t first = shown.find(kSerialRangeText);
  ASSERT_NE(first, std::string::npos) << shown;
  // The message is looked for twice, once for 99999 and once for 2345x. The boxes must not read
  // input themselves: if the first one took a line, it would swallow 2345x and the message would
  // appear only once.
  EXPECT_NE(shown.find(kSerialRangeText, first + 1), std::string::npos) << shown;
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
    // The default extension "cod" is added only to a name without one. "/tmp/x.UPD" keeps its own
    // although the filter lists *.COD, and "/tmp/x." becomes "/tmp/x.cod" without a doubled dot.
    const OpenFileResult result =
        t.desktop.OpenFile({"Open COD File for 1234", {{"COD File (*.COD)", "*.COD"}}, 0, "", "cod", ""});
    EXPECT_EQ(result.chosen, c.chosen);
    EXPECT_EQ(result.path, c.path);
    // Zero for a cancel as well, following the Windows file dialogs, where a nonzero code tells a
    // failed dialog from one the user closed.
    EXPECT_EQ(result.extendedError, 0u);
  }
}

// The desktop's texts are in a single-byte code page and the terminal gets UTF-8: byte FC, the u
// with two dots, becomes C3 BC. A lone carriage return is printed as a line break, since on a
// terminal it would make the second half overwrite the first.
TEST(TerminalDesktop, HeadingStatusAndTextsAreShownOnceInUtf8) {
  Terminal t("");
  t.desktop.SetElementText(ctl::kHeading, "Welcome");
  // The same heading set again must print nothing; the expected output holds it once.
  t.desktop.SetElementText(ctl::kHeading, "Welcome");
  t.desktop.SetElementText(ctl::kStatusLine, "Update completed successfully! \r Please power-cycle");
  t.desktop.SetElementText(ctl::kStatusLine, "M\xFCller");
  EXPECT_EQ(t.out.str(), "== Welcome ==\nUpdate completed successfully! \n Please power-cycle\nM\xC3\xBCller\n");
}

// A path the system gave is UTF-8 inside the core's ISO 8859-1 line: shown once, as typed.
TEST(TerminalDesktop, APathOutsideAsciiIsShownAsTyped) {
  Terminal t("");
  const std::string folder = "/srv/Pr\xC3\xBC" "fung/\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE/"
                             "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82/\xE8\xA9\xA6\xE9\xA8\x93/";
  t.desktop.Inform("Report: " + folder + "KVR_2345.htm");
  t.desktop.ShowLogLine(folder + "KVR_2345.COD will be used.");
  EXPECT_EQ(t.out.str(), "Report: " + folder + "KVR_2345.htm\n" + folder + "KVR_2345.COD will be used.\n");
}

// Answers given on the command line are taken by their questions before standard input,
// which keeps what they do not answer.
TEST(TerminalDesktop, YesTakesEachBoxsGoOnAnswerWithoutReading) {
  // Going on is not the same button in each box. Where the safe answer is Yes because Yes aborts,
  // --yes has to answer No, or it would stop the very run it is meant to carry through.
  struct Case {
    const char* name;
    MbButtons buttons;
    std::optional<int> safeAnswer;
    int expected;
  };
  const Case cases[] = {
      {"Yes of Yes/No/Cancel", MbButtons::YesNoCancel, std::nullopt, kIdYes},
      {"OK of OK/Cancel", MbButtons::OkCancel, std::nullopt, kIdOk},
      {"No where Yes aborts", MbButtons::YesNo, kIdYes, kIdNo},
      {"Retry, never Ignore", MbButtons::AbortRetryIgnore, std::nullopt, kIdRetry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The "c" would be taken as Cancel by the boxes that have that button. It must still be unread
    // afterwards, which the getline below checks.
    Terminal t("c\n");
    PreAnswers answers;
    answers.yes = true;
    t.desktop.SetPreAnswers(answers);
    MessageBoxRequest request{"text", "Caption", c.buttons, MbIcon::Question};
    request.safeAnswer = c.safeAnswer;
    EXPECT_EQ(t.desktop.MessageBox(request), c.expected);
    std::string rest;
    std::getline(t.in, rest);
    EXPECT_EQ(rest, "c");
  }
}

// The same choices as in the typed test, without the wrong digit, so the two flag words must come
// out the same.
TEST(TerminalDesktop, ConfigurationPagesFromTheCommandLine) {
  test::TestSession s;
  ResetConfigPages(s.state());
  Terminal t("");   // the result page takes Next without input
  PreAnswers answers;
  answers.configPages = SplitConfigAnswer("8,2,2,2,3,13");
  t.desktop.SetPreAnswers(answers);
  ConfigDialog dialog(s.session);
  EXPECT_EQ(t.desktop.RunModalDialog(dialog), kConfigEndNext);
  EXPECT_EQ(s.state().wizard.flagWord3000, 0xD0C0);
  EXPECT_EQ(s.state().wizard.flagWord3100, 0xA000);
  // This note would show that a question had fallen through to the empty standard input.
  EXPECT_EQ(t.out.str().find("(end of input)"), std::string::npos) << t.out.str();
  EXPECT_EQ(t.desktop.refusedAnswer(), "");
}

// A choice the page does not offer ends the dialog as cancelled, and standard input is not
// asked for it (it would otherwise take the next page's choice for this one).
TEST(TerminalDesktop, RefusedCommandLineAnswersCancelTheirQuestion) {
  struct Case {
    const char* name;
    // Sets up its own session state and answers, so rows with quite different dialogs can share
    // the checks in the loop.
    std::function<int(test::TestSession&, TerminalDesktop&)> run;   // the dialog's result
    int cancelled;
    std::string why;
  };
  // Makes a row's run function from a --config value. The captured pointer stays valid because the
  // rows pass string literals.
  auto config = [](const char* pages) {
    return [pages](test::TestSession& s, TerminalDesktop& desktop) {
      ResetConfigPages(s.state());
      PreAnswers answers;
      answers.configPages = SplitConfigAnswer(pages);
      desktop.SetPreAnswers(answers);
      ConfigDialog dialog(s.session);
      return desktop.RunModalDialog(dialog);
    };
  };
  // Two rows, the second marked as not found. So DM22 fails although its label is in the table, 3
  // fails because the table ends at 2, and "dm20" is matched in spite of its case and fails only
  // on its value "x".
  auto params = [](std::vector<ParamAnswer> given) {
    return [given](test::TestSession& s, TerminalDesktop& desktop) {
      s.state().image.paramCount = 2;
      s.state().image.ParamTable[0] = {"DM20: Z offset", 0x20, 100};
      s.state().image.ParamTable[1] = {"DM22: Transfer Z position", -1, -1};
      PreAnswers answers;
      answers.params = given;
      desktop.SetPreAnswers(answers);
      ParamDialog dialog(s.session);
      return desktop.RunModalDialog(dialog);
    };
  };
  const Case cases[] = {
      {"an option the page lacks", config("2,7"), kConfigEndCancel, "--config 7 on the page"},
      {"nothing chosen on a one-of page", config(""), kConfigEndCancel, "No option is chosen"},
      {"a row not in the file", params({{"DM22", "5"}}), kParamCancelId, "--param DM22=5: no row"},
      {"a row beyond the table", params({{"3", "5"}}), kParamCancelId, "--param 3=5: no row"},
      {"a value the editor refuses", params({{"dm20", "x"}}), kParamCancelId,
       "--param, row 1: Please enter a number."},
      {"a serial number the dialog keeps open",
       [](test::TestSession& s, TerminalDesktop& desktop) {
         PreAnswers answers;
         answers.serial = "0";
         desktop.SetPreAnswers(answers);
         SerialDialog dialog(s.session);
         return desktop.RunModalDialog(dialog);
       },
       kIdCancel, "--serial 0: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestSession s;
    // Both lines could pass for answers, so a question that wrongly fell back to the input would
    // consume them. The loop expects "1" to be still there.
    Terminal t("1\n2\n");
    EXPECT_EQ(c.run(s, t.desktop), c.cancelled);
    // The refused answer is kept for the caller, which can then tell the user which option was
    // wrong; the returned cancel alone does not say so.
    EXPECT_NE(t.desktop.refusedAnswer().find(c.why), std::string::npos) << t.desktop.refusedAnswer();
    std::string rest;
    std::getline(t.in, rest);
    EXPECT_EQ(rest, "1");
  }
}

TEST(TerminalDesktop, SerialAndParametersFromTheCommandLine) {
  test::TestSession s;
  s.state().options.productionMode = true;
  s.settings.Put(setting::kLastCustomer, "Old customer");
  Terminal t("");
  PreAnswers answers;
  answers.serial = "2345";
  answers.comment = "M\xC3\xBCller Labs";   // UTF-8 on the command line
  // A row may be named by the DM label, in any case, or by its number from 1. The first answer
  // goes to entry 1 and the second to entry 0.
  answers.params = {{"dm22", "1500"}, {"1", "-7"}};
  t.desktop.SetPreAnswers(answers);
  SerialDialog serial(s.session);
  EXPECT_EQ(t.desktop.RunModalDialog(serial), kIdOk);
  EXPECT_EQ(s.state().wizard.enteredSerial, 2345);
  EXPECT_EQ(s.state().wizard.customerText, "Old customer");   // not given: the box's text
  // The comment is converted from UTF-8 to the single-byte text the session holds, the reverse of
  // what the desktop does when it prints.
  EXPECT_EQ(s.state().wizard.commentText, "M\xFCller Labs");

  s.state().image.paramCount = 2;
  s.state().image.ParamTable[0] = {"DM20: Z offset", 0x20, 100};
  s.state().image.ParamTable[1] = {"DM22: Transfer Z position", 0x22, 30};
  // The answers were set once, before the serial dialog. That dialog must leave the parameter
  // answers in place for this one.
  ParamDialog params(s.session);
  EXPECT_EQ(t.desktop.RunModalDialog(params), kParamNextId);
  EXPECT_EQ(s.state().image.ParamTable[0].value, -7);
  EXPECT_EQ(s.state().image.ParamTable[1].value, 1500);
  EXPECT_EQ(t.out.str().find("(end of input)"), std::string::npos) << t.out.str();
}

TEST(TerminalDesktop, TransferFromTheCommandLineOnceThenFromTheInput) {
  Terminal t("x\nc\n");
  PreAnswers answers;
  answers.transfer = true;
  t.desktop.SetPreAnswers(answers);
  // The command-line answer is used up here and "x" stays in the input. The second call gets no
  // answer from the options and has to ask.
  EXPECT_TRUE(t.desktop.AskToTransfer());
  EXPECT_FALSE(t.desktop.AskToTransfer());   // "x" is asked again, "c" cancels
  EXPECT_NE(t.out.str().find("Please answer t or c."), std::string::npos);
}

// Without a terminal the progress is one plain line each time a tenth is passed, named by
// the step on the status line; a new step starting low counts again.
TEST(TerminalDesktop, ProgressLinesEveryTenthWithoutCarriageReturns) {
  Terminal t("");
  std::ostringstream progress;
  t.desktop.SetProgressOutput(progress, ProgressStyle::Lines);
  t.desktop.ShowElement(ctl::kProgressBar, true);
  t.desktop.SetProgressRange(0, 300);
  t.desktop.SetElementText(ctl::kStatusLine, "Step 1/2. Reading PLC program...");
  // With a range of 300 a tenth is 30. Position 29 prints nothing, 30 prints 10%, 31 is still in
  // the same tenth, and 95 (31%) prints 30% at once without a line for 20%.
  for (int position : {0, 29, 30, 31, 95, 300}) t.desktop.SetProgressPosition(position);
  t.desktop.SetElementText(ctl::kStatusLine, "Starting step 2/2...");
  // The range stays at 300. The drop to 0 starts the count afresh, so 40 (13%) prints 10% again
  // although the step before had reached 100%.
  for (int position : {0, 40}) t.desktop.SetProgressPosition(position);
  EXPECT_EQ(progress.str(),
            "Step 1/2. Reading PLC program... 10%\n"
            "Step 1/2. Reading PLC program... 30%\n"
            "Step 1/2. Reading PLC program... 100%\n"
            "Starting step 2/2... 10%\n");
  EXPECT_EQ(t.out.str().find('\r'), std::string::npos);
}

// What each quietness leaves on the two streams, for each kind of thing the wizard shows:
// a question read from the input stays with its box, a warning and its question go to the
// errors, and an answer given by --yes is shown only under a question that was shown.
TEST(TerminalDesktop, EachQuietnessOnItsStreams) {
  struct Case {
    const char* name;
    Quietness quietness;
    bool yes;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"normal", Quietness::Normal, false,
       "== Welcome ==\nStep 1/2. Reading PLC program...\n[i] Note:\nAll is well\n[?] Question:\nGo on?\n"
       "Answer (yes, no): Update complete.\n",
       "[!] Updater:\nNo communication\nAbort programming?\nAnswer (yes, no): Update failed.\n"},
      {"-q", Quietness::VerdictAndErrors, false,
       "[?] Question:\nGo on?\nAnswer (yes, no): Update complete.\n",
       "[!] Updater:\nNo communication\nAbort programming?\nAnswer (yes, no): Update failed.\n"},
      {"-qq", Quietness::ErrorsOnly, false, "[?] Question:\nGo on?\nAnswer (yes, no): ",
       "[!] Updater:\nNo communication\nAbort programming?\nAnswer (yes, no): Update failed.\n"},
      {"normal, --yes", Quietness::Normal, true,
       "== Welcome ==\nStep 1/2. Reading PLC program...\n[i] Note:\nAll is well\n[?] Question:\nGo on?\n"
       "Answer: yes  (--yes)\nUpdate complete.\n",
       "[!] Updater:\nNo communication\nAbort programming?\nAnswer: no  (--yes)\nUpdate failed.\n"},
      {"-q, --yes", Quietness::VerdictAndErrors, true, "Update complete.\n",
       "[!] Updater:\nNo communication\nAbort programming?\nAnswer: no  (--yes)\nUpdate failed.\n"},
      {"-qq, --yes", Quietness::ErrorsOnly, true, "",
       "[!] Updater:\nNo communication\nAbort programming?\nAnswer: no  (--yes)\nUpdate failed.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t("n\nn\n");
    std::ostringstream err;
    t.desktop.SetErrorOutput(err);
    t.desktop.SetQuietness(c.quietness);
    PreAnswers answers;
    answers.yes = c.yes;
    t.desktop.SetPreAnswers(answers);
    t.desktop.SetElementText(ctl::kHeading, "Welcome");
    t.desktop.SetElementText(ctl::kStatusLine, "Step 1/2. Reading PLC program...");
    t.desktop.MessageBox({"All is well", "Note", MbButtons::Ok, MbIcon::Information});
    t.desktop.MessageBox({"No communication\nAbort programming?", "Updater", MbButtons::YesNo,
                          MbIcon::Warning, MbOwner::MainWindow, kIdYes});
    t.desktop.MessageBox({"Go on?", "Question", MbButtons::YesNo, MbIcon::Question});
    t.desktop.PrintVerdict("Update complete.", true);
    t.desktop.PrintVerdict("Update failed.", false);
    EXPECT_EQ(t.out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

// The desktop's texts name its buttons; the terminal says what its operator types instead.
TEST(TerminalDesktop, SaysWhatTheOperatorTypes) {
  const std::pair<std::string, std::string> kCases[] = {
      {"Check all COD file changes and click Next to continue or click Cancel to exit",
       "Check all COD file changes, then transfer (t) or cancel (c)"},
      {"DM20: 120 -> 777\r\nPress \"Transfer\" button to continue", "DM20: 120 -> 777\nAnswer t to transfer"},
      {kConfigInstructionText, "Please select an option from the list below by its digit."},
      {"Stopping PLC...", "Stopping PLC..."},
  };
  for (const auto& [system, shown] : kCases) EXPECT_EQ(TerminalText(system), shown);
}

TEST(CliOptions, UsageErrorsAndValues) {
  EXPECT_EQ(ParseCliOptions({"--port", "/dev/ttyS0", "--log"}).options.port, "/dev/ttyS0");
  EXPECT_EQ(ParseCliOptions({"--operator=Anna"}).options.operatorName, "Anna");
  EXPECT_FALSE(ParseCliOptions({"--keep-settings"}).options.run.overwriteSettings);
  EXPECT_EQ(ParseCliOptions({"--bogus"}).error, "unknown argument: --bogus");
  EXPECT_EQ(ParseCliOptions({"--port"}).error, "option --port needs a value");
  EXPECT_EQ(ParseCliOptions({"--download"}).error, "--download needs --port NAME");
}

TEST(CliOptions, AnswersShortOptionsAndOptionalValues) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string error;
    std::function<void(const CliOptions&)> check = [](const CliOptions&) {};
  };
  const Case cases[] = {
      {"short options", {"-p", "/dev/ttyUSB0", "-q", "-h"}, "",
       [](const CliOptions& o) { EXPECT_TRUE(o.port == "/dev/ttyUSB0" && o.quiet && o.help); }},
      {"download to data.upd", {"-p", "X", "--download", "-v"}, "",
       [](const CliOptions& o) { EXPECT_TRUE(o.download && !o.downloadFile && o.verbose); }},
      {"download to a file", {"--download", "read.upd", "-p", "X"}, "",
       [](const CliOptions& o) { EXPECT_EQ(o.downloadFile, "read.upd"); }},
      {"download to standard output", {"-p", "X", "--download", "-"}, "",
       [](const CliOptions& o) { EXPECT_EQ(o.downloadFile, "-"); }},
      {"download=FILE", {"-p", "X", "--download=a b.upd"}, "",
       [](const CliOptions& o) { EXPECT_TRUE(o.download && o.downloadFile == "a b.upd"); }},
      {"json only", {"--json=only"}, "", [](const CliOptions& o) { EXPECT_TRUE(o.json && o.jsonOnly); }},
      {"every answer", {"--cod", "a.cod", "--yes", "--transfer", "--serial", "12", "--customer", "",
                        "--comment=c", "--config", "2,,13,none", "--param", "DM22=5", "--param", "1=-3"},
       "",
       [](const CliOptions& o) {
         EXPECT_EQ(o.codFile, "a.cod");
         EXPECT_TRUE(o.answers.yes && o.answers.transfer);
         EXPECT_EQ(o.answers.serial, "12");
         EXPECT_EQ(o.answers.customer, "");
         EXPECT_EQ(o.answers.comment, "c");
         EXPECT_EQ(o.answers.configPages, (std::vector<std::string>{"2", "", "13", "none"}));
         ASSERT_EQ(o.answers.params.size(), 2u);
         EXPECT_EQ(o.answers.params[0].row, "DM22");
         EXPECT_EQ(o.answers.params[1].value, "-3");
       }},
      {"serial number 0", {"--serial", "0"}, "--serial 0: Please enter the serial number as a number from 1 to 65535."},
      {"serial without a number", {"--serial", "x12"}, "--serial x12: Please enter the serial number as a number from 1 to 65535."},
      {"parameter without a number", {"--param", "DM22=l5"}, "--param DM22=l5: Please enter a number."},
      {"parameter without a row", {"--param", "=5"}, "--param needs ROW=VALUE or DMn=VALUE: =5"},
      {"row 0", {"--param", "0=5"}, "--param 0=5: rows are numbered from 1"},
      {"configuration word", {"--config", "2,x"}, "--config: \"x\" is not the digits of a page's options, none or empty"},
      {"quiet and verbose", {"-q", "-v"}, "--quiet and --verbose exclude each other"},
      {"restore, forced", {"--restore", "b.upd", "--force"}, "",
       [](const CliOptions& o) {
         EXPECT_EQ(o.restore, "b.upd");
         EXPECT_TRUE(o.force);
       }},
      {"restore without a file", {"--restore="}, "--restore needs a saved program file"},
      {"force without restore", {"--force"}, "--force goes with --restore or --free-serial"},
      {"force freeing without a reason", {"--free-serial", "7", "--force"}, "--free-serial N --force needs --reason TEXT (it is written to the ledger)"},
      {"a reason without force", {"--free-serial", "7", "--reason", "x"}, "--reason goes with --free-serial N --force"},
      {"restore and verify", {"--restore", "b.upd", "--verify", "a.cod"}, "--restore excludes --download and --verify"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliParseResult parsed = ParseCliOptions(c.arguments);
    EXPECT_EQ(parsed.error, c.error);
    if (c.error.empty()) c.check(parsed.options);
  }
}

// --help is where a script's author (and the man page) finds the exit statuses: every
// outcome word with its number.
TEST(CliOptions, HelpListsEveryExitStatus) {
  const std::string help = CliHelpText();
  // The search is limited to the text from "Exit status" on, as a short word such as "ok" could
  // also turn up in the option descriptions before it.
  const std::string statuses = help.substr(help.find("Exit status"));
  for (const OutcomeStatus& entry : OutcomeStatuses()) {
    SCOPED_TRACE(entry.outcome);
    const auto word = statuses.find(entry.outcome);
    ASSERT_NE(word, std::string::npos);
    // Steps back from the word to the start of its line, where std::stoi skips blanks and reads
    // the number. The help must therefore keep the status in front of its outcome word on the same
    // line.
    const auto lineStart = statuses.rfind('\n', word) + 1;
    EXPECT_EQ(std::stoi(statuses.substr(lineStart)), entry.status);
  }
}

}  // namespace
}  // namespace velunor::cli
