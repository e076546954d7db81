// The Options dialog (104): flags applied on OK, the service code revealing Download, and
// the service download itself on a simulated PLC.
#include <gtest/gtest.h>

#include <string>

#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "TestSession.h"
#include "app/OptionsDialog.h"
#include "core/ControlIds.h"
#include "core/SettingNames.h"
#include "log/EventLog.h"
#include "plc/ProgramReadBack.h"

namespace velunor::test {
namespace {

// Drives the dialog without a screen: Init fills the controls, SetChecked plays the clicks and
// Command plays a button. What OK did is then read from the session's options, the stored settings
// and the dialog's Ended flag. Init has to come before the clicks, because it loads the boxes from
// the options. The port box belongs to the desktop, not to the dialog, and serves both as the
// place for the service code and as the port that Download opens.
TEST(OptionsDialog, OpensWithTheFlagsAndTheRealLogPath) {
  TestSession t;
  t.state().options.assignSerial = true;
  OptionsDialog dialog(t.session);
  dialog.Init();
  EXPECT_EQ(dialog.caption, "Options");
  EXPECT_EQ(dialog.Text(kOptionsVersionId), "4.7.0.0");
  EXPECT_EQ(dialog.Text(kOptionsLogId), "Write log to '" + t.RootFile("updater.log") + "' ");
  EXPECT_FALSE(dialog.Checked(kOptionsLogId));
  EXPECT_FALSE(dialog.Checked(kOptionsProductionId));
  EXPECT_TRUE(dialog.Checked(kOptionsAssignSerialId));
  EXPECT_TRUE(dialog.Checked(kOptionsOverwriteId));
  EXPECT_FALSE(dialog.Control(kOptionsDownloadId).visible);
}

// One press of OK: the port box text, the code stored beforehand, and whether the two match. On a
// match OK shows Download and leaves the flags alone; otherwise it applies them and ends the
// dialog.
struct OkCase {
  const char* name;
  const char* portBox;
  const char* storedCode;   // nullptr: no "Service Code" setting
  bool revealsDownload;
};

// The match is exact, capitals and blanks included. SV counts while no code is stored; with QX
// stored it is an ordinary port text, and OK applies the flags.
const OkCase kOkCases[] = {
    {"an ordinary port", "/dev/ttyUSB0", nullptr, false},
    {"the default code", "SV", nullptr, true},
    {"the code with other capitals", "sv", nullptr, false},
    {"the code with a blank after it", "SV ", nullptr, false},
    {"a stored code", "QX", "QX", true},
    {"the default code once another is stored", "SV", "QX", false},
};

// The four boxes are set to the opposite of the starting flags: logging, production and serial go
// on, overwriting goes off. An OK that applies nothing leaves three flags false and
// overwriteSettings true, and an applied one gives the reverse, so one bool per row yields all the
// expected values.
TEST(OptionsDialog, OkAppliesTheFlagsUnlessThePortBoxHoldsTheServiceCode) {
  for (const auto& c : kOkCases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    // The key is written only for a row with a code, so the nullptr rows run with the setting
    // absent, not empty.
    if (c.storedCode) t.settings.values[setting::kServiceCode] = c.storedCode;
    t.desktop.portBoxText = c.portBox;
    OptionsDialog dialog(t.session);
    dialog.Init();
    dialog.SetChecked(kOptionsLogId, true);
    dialog.SetChecked(kOptionsProductionId, true);
    dialog.SetChecked(kOptionsAssignSerialId, true);
    dialog.SetChecked(kOptionsOverwriteId, false);
    dialog.Command(kOptionsOkId);
    EXPECT_EQ(dialog.Control(kOptionsDownloadId).visible, c.revealsDownload);
    EXPECT_EQ(dialog.Ended(), !c.revealsDownload);
    EXPECT_EQ(t.state().options.logToFile, !c.revealsDownload);
    EXPECT_EQ(t.state().options.productionMode, !c.revealsDownload);
    EXPECT_EQ(t.state().options.assignSerial, !c.revealsDownload);
    EXPECT_EQ(t.state().options.overwriteSettings, c.revealsDownload);
  }
}

// "Repeat failed exchanges" opens as the run has it (on by default) and is kept as a setting.
TEST(OptionsDialog, RepeatFailedExchangesIsStored) {
  TestSession t;
  // Nothing is stored yet, so this reads the default; the later calls follow the stored "0" and
  // "1".
  EXPECT_TRUE(RepeatExchangesSetting(t.session));
  OptionsDialog dialog(t.session);
  dialog.Init();
  EXPECT_EQ(dialog.Control(kOptionsRepeatId).text, "Repeat failed exchanges");
  EXPECT_TRUE(dialog.Checked(kOptionsRepeatId));
  dialog.SetChecked(kOptionsRepeatId, false);
  dialog.Command(kOptionsOkId);
  EXPECT_FALSE(t.state().options.repeatExchanges);
  EXPECT_EQ(t.settings.values[setting::kRepeatExchanges], "0");
  EXPECT_FALSE(RepeatExchangesSetting(t.session));

  // A second dialog on the same session has to open with the box cleared, which shows that Init
  // takes up what the first OK kept.
  OptionsDialog again(t.session);
  again.Init();
  EXPECT_FALSE(again.Checked(kOptionsRepeatId));
  again.SetChecked(kOptionsRepeatId, true);
  again.Command(kOptionsOkId);
  EXPECT_EQ(t.settings.values[setting::kRepeatExchanges], "1");
  EXPECT_TRUE(RepeatExchangesSetting(t.session));
}

// The verify after write and the skip of an identical program open off, as the run has
// them, and each is kept as its own setting: only a box that changed writes one.
TEST(OptionsDialog, TheChecksAroundTheWriteAreStored) {
  struct Case {
    const char* name;
    int box;
    const char* text;
    const char* settingName;
  };
  const Case cases[] = {
      {"verify after write", kOptionsVerifyAfterId, "Verify the program after writing",
       setting::kVerifyAfterWrite},
      {"skip identical", kOptionsSkipIdenticalId, "Skip writing when the PLC holds the program",
       setting::kSkipIdentical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    auto flag = [&t, &c]() -> bool& {
      return c.box == kOptionsVerifyAfterId ? t.state().options.verifyAfter : t.state().options.skipIdentical;
    };
    auto stored = [&t, &c] {
      return c.box == kOptionsVerifyAfterId ? VerifyAfterSetting(t.session) : SkipIdenticalSetting(t.session);
    };
    EXPECT_FALSE(stored());
    OptionsDialog dialog(t.session);
    dialog.Init();
    EXPECT_EQ(dialog.Control(c.box).text, c.text);
    EXPECT_FALSE(dialog.Checked(c.box));
    dialog.SetChecked(c.box, true);
    dialog.Command(kOptionsOkId);
    EXPECT_TRUE(flag());
    EXPECT_EQ(t.settings.values[c.settingName], "1");
    EXPECT_TRUE(stored());
    // The other box, unchanged, wrote nothing; the repeat box neither.
    EXPECT_EQ(t.settings.values.count(c.box == kOptionsVerifyAfterId ? setting::kSkipIdentical
                                                                    : setting::kVerifyAfterWrite),
              0u);
    EXPECT_EQ(t.settings.values.count(setting::kRepeatExchanges), 0u);

    OptionsDialog again(t.session);
    again.Init();
    EXPECT_TRUE(again.Checked(c.box));
    again.SetChecked(c.box, false);
    again.Command(kOptionsOkId);
    EXPECT_FALSE(flag());
    EXPECT_EQ(t.settings.values[c.settingName], "0");
    EXPECT_FALSE(stored());
  }
  // Anything but "1" is off.
  TestSession t;
  t.settings.values[setting::kVerifyAfterWrite] = "yes";
  EXPECT_FALSE(VerifyAfterSetting(t.session));
}

TEST(OptionsDialog, TheCodeKeepsTheDialogOpenUntilThePortBoxChanges) {
  TestSession t;
  t.desktop.portBoxText = "SV";
  OptionsDialog dialog(t.session);
  dialog.Init();
  dialog.SetChecked(kOptionsProductionId, true);
  dialog.Command(kOptionsOkId);
  // A second press with the code still in the box must not fall through to the ordinary OK: the
  // dialog stays open and the flags stay as they were.
  dialog.Command(kOptionsOkId);
  EXPECT_FALSE(dialog.Ended());
  EXPECT_FALSE(t.state().options.productionMode);
  // The text changes without another Init, so OK has to read the port box at each press. The
  // production box ticked at the start is still ticked and now takes effect.
  t.desktop.portBoxText = "/dev/ttyS0";
  dialog.Command(kOptionsOkId);
  EXPECT_TRUE(dialog.Ended());
  EXPECT_TRUE(t.state().options.productionMode);
  EXPECT_TRUE(dialog.Control(kOptionsDownloadId).visible);
}

TEST(OptionsDialog, CloseAndEscChangeNoFlag) {
  TestSession t;
  OptionsDialog dialog(t.session);
  dialog.Init();
  // Both boxes are moved away from their flags, so a way out that applied them would show as
  // productionMode on or overwriteSettings off.
  dialog.SetChecked(kOptionsProductionId, true);
  dialog.SetChecked(kOptionsOverwriteId, false);
  dialog.Command(kOptionsDownloadId);   // hidden: nothing runs
  EXPECT_FALSE(dialog.Ended());
  dialog.Command(kDialogCancelId);   // Esc closes it as the close box does
  EXPECT_TRUE(dialog.Ended());
  EXPECT_EQ(dialog.Result(), kOptionsEndClosed);
  EXPECT_FALSE(t.state().options.productionMode);
  EXPECT_TRUE(t.state().options.overwriteSettings);

  // The first dialog has ended, so the close box is tried on a new one; the session still has its
  // starting flags.
  OptionsDialog closed(t.session);
  closed.Init();
  closed.SetChecked(kOptionsProductionId, true);
  closed.Close();
  EXPECT_TRUE(closed.Ended());
  EXPECT_FALSE(t.state().options.productionMode);
}

TEST(OptionsDialog, DownloadReadsThePlcProgramIntoDataUpd) {
  PlcHarness plc;
  SyntheticCod cod;
  cod.serial = 1234;
  const std::vector<std::uint8_t> program = cod.Build();
  plc.LoadProgram(program);
  // Emptied so that the port name found after the download can only have been set by the command.
  plc.state().link.portName = "";
  plc.t.desktop.portBoxText = "SV";

  OptionsDialog dialog(plc.session());
  dialog.Init();
  dialog.Command(kOptionsOkId);
  ASSERT_TRUE(dialog.Control(kOptionsDownloadId).visible);
  // The code has done its work once Download is visible; the same box must now name the real port,
  // or the download would try to open "SV".
  plc.t.desktop.portBoxText = PlcHarness::kPortName;
  dialog.Command(kOptionsDownloadId);

  EXPECT_FALSE(dialog.Ended());
  EXPECT_EQ(plc.state().link.portName, PlcHarness::kPortName);
  // A download, not the reading step of a preparation.
  EXPECT_EQ(plc.t.desktop.statusHistory.front(), kDownloadStatus);
  EXPECT_EQ(plc.t.desktop.progressHigh, 300);
  EXPECT_EQ(plc.t.desktop.cursor, CursorKind::Normal);
  // The whole file is compared, first byte included, although the PLC does not send that byte and
  // the download puts it in itself.
  EXPECT_EQ(ReadFileBytes(plc.t.RootFile("data.upd")),
            std::string(program.begin(), program.end()));
  EXPECT_EQ(plc.peer.programWrites, 0);
}

// "Write attempts" opens with the number in force; OK applies and stores a new number from 1
// to 10, and an entry that is none puts the number back, selects it and keeps the dialog.
TEST(OptionsDialog, WriteAttemptsAreANumberFromOneToTen) {
  struct Case {
    const char* typed;
    bool applied;
    int attempts;
  };
  const Case cases[] = {{"5", true, 5}, {" 10", true, 10}, {"3", true, 3}, {"0", false, 3},
                        {"11", false, 3}, {"", false, 3}, {"two", false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestSession t;
    OptionsDialog dialog(t.session);
    dialog.Init();
    EXPECT_EQ(dialog.Text(kOptionsAttemptsId), "3");
    dialog.SetText(kOptionsAttemptsId, c.typed);
    dialog.SetChecked(kOptionsProductionId, true);
    dialog.Command(kOptionsOkId);
    EXPECT_EQ(dialog.Ended(), c.applied);
    EXPECT_EQ(WriteAttemptsOf(t.state().options), c.attempts);
    EXPECT_EQ(t.state().options.productionMode, c.applied);   // nothing applied on a refusal
    // Only a changed number is stored.
    EXPECT_EQ(t.settings.values.count(setting::kWriteAttempts), c.applied && c.attempts != 3 ? 1u : 0u);
    if (!c.applied) {
      EXPECT_EQ(dialog.Text(kOptionsAttemptsId), "3");
      EXPECT_EQ(dialog.focusControl, kOptionsAttemptsId);
    } else if (c.attempts != 3) {
      EXPECT_EQ(WriteAttemptsSetting(t.session), c.attempts);
    }
  }
}

}  // namespace
}  // namespace velunor::test
