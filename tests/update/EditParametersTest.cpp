/*
 * Exercises the parameter editing step of a production update, from the text typed into a box to
 * the word in the program image, the change list and the report. An Editor loads a synthetic
 * program and has BuildParamTable fill the table; a scripted handler then acts as the operator
 * while EditParameters runs the dialog. Accepted entries go into the table first, and
 * ApplyParamTable, called afterwards, writes them onward. A handler must therefore be registered
 * before EditParameters, and image words are checked only after ApplyParamTable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CodTestFiles.h"
#include "app/ParamDialog.h"
#include "core/ControlIds.h"
#include "image/CodFile.h"
#include "image/ParamEditor.h"
#include "update/EditParameters.h"
#include "log/StatusTexts.h"

namespace velunor::test {
namespace {

// A production session with the program loaded and the parameter table built.
struct Editor {
  // The model and the loaded image must both be in place before BuildParamTable, which picks its
  // rows by model and takes their values from the program. The load is checked with EXPECT because
  // gtest's fatal assertions cannot be used in a constructor.
  explicit Editor(int model = 1, SyntheticCod program = Program()) : cod(std::move(program)) {
    t.state().options.productionMode = true;
    t.state().wizard.ConfigPages[0].value = model;
    PutCodFile(t, "a.cod", cod);
    EXPECT_TRUE(LoadCodFile(t.session));
    BuildParamTable(t.session);
  }
  // Gives the first row (DM20) and the last row (TM48) known defaults, 100 and 30, which the tests
  // below look for.
  static SyntheticCod Program() {
    SyntheticCod cod;
    cod.dms[20] = 100;
    cod.t48 = 30;
    return cod;
  }
  // Runs the dialog, types `typed` into row 0 and presses Next.
  bool EditRow0(const std::string& typed) {
    t.desktop.OnDialog(kParamDialogTemplate, [typed](DialogModel& dialog) {
      dialog.SetText(kParamEditIdBase, typed);
      dialog.Command(kParamNextId);
    });
    return EditParameters(t.session);
  }
  TestSession t;
  SyntheticCod cod;
};

// The table keeps the number as typed, while the image holds its low 16 bits: -32768 is stored as
// 65536 - 32768 = 0x8000. An entry is bold only when it differs from the default of 100, so typing
// 100 again is not.
struct TypedCase {
  const char* typed;
  int value;
  int imageWord;
  bool bold;
};

// What the report and the change list show is what the word holds: -5 is 0xFFFB.
const TypedCase kTypedCases[] = {
    {"-5", -5, 0xFFFB, true},
    {"100", 100, 100, false},
    {"  +42", 42, 42, true},
    {" 7 ", 7, 7, true},
    {"65535", 65535, 0xFFFF, true},
    {"-32768", -32768, 0x8000, true},
};

// An entry that is not wholly a number, or one the word cannot carry, would write another
// value than the one reported: Next refuses it, changes nothing, and puts the focus on that
// field with the hint shown; once the entry holds a number in range, Next goes on.
TEST(ParamEditor, AnEntryThatIsNotANumberTheWordCarriesIsRefused) {
  struct Case { const char* typed; const char* hint; };
  const char* const number = "Please enter a number.";
  const char* const range = "Please enter a number from -32768 to 65535.";
  // Text that is not wholly a number gets the first hint even if it contains digits, such as "37O"
  // with a letter O or " - 5" with a space after the sign. A whole number outside the range gets
  // the second, including 99999999999, which would not fit in 32 bits either.
  const Case cases[] = {
      {"abc", number}, {"l5", number}, {"", number}, {"   ", number}, {"+", number},
      {"-", number}, {" - 5", number}, {"\t+x1", number}, {"12ab", number}, {"37O", number},
      {"70000", range}, {"65536", range}, {"-32769", range}, {"99999999999", range},
      {"-70000", range},
  };
  for (const Case& c : cases) {
    const char* typed = c.typed;
    SCOPED_TRACE(typed);
    Editor e;
    // Set only inside the handler, so the test also fails if the dialog never runs.
    bool refused = false;
    e.t.desktop.OnDialog(kParamDialogTemplate, [&](DialogModel& dialog) {
      EXPECT_FALSE(dialog.Control(kParamHintId).visible);
      // Row 1 gets a valid entry beside the bad one in row 0: a refused Next must store no row at
      // all, not merely skip the bad one. The 7 reaches the table with the second Next.
      dialog.SetText(kParamEditIdBase + 1, "7");
      dialog.SetText(kParamEditIdBase, typed);
      dialog.Command(kParamNextId);
      refused = !dialog.Ended() && dialog.focusControl == kParamEditIdBase &&
                dialog.Control(kParamHintId).visible &&
                dialog.Text(kParamHintId) == c.hint &&
                e.t.state().image.ParamTable[1].value != 7;
      dialog.focusControl = kNoId;
      dialog.SetText(kParamEditIdBase, " -12 ");
      dialog.Command(kParamNextId);
      EXPECT_FALSE(dialog.Control(kParamHintId).visible);
    });
    ASSERT_TRUE(EditParameters(e.t.session));
    EXPECT_TRUE(refused);
    EXPECT_EQ(e.t.state().image.ParamTable[0].value, -12);
    EXPECT_EQ(e.t.state().image.ParamTable[1].value, 7);
  }
}

TEST(ParamEditor, TypedTextIsReadAsTheNumberItIs) {
  for (const auto& c : kTypedCases) {
    SCOPED_TRACE(c.typed);
    Editor e;
    ASSERT_TRUE(e.EditRow0(c.typed));
    ApplyParamTable(e.t.session);

    // The value lies one past the index computed for DM20's offset, while the change list line
    // below prints the position of that offset itself.
    const int wordIndex = SyntheticCod::ImageIndex(e.cod.DmOffset(20)) + 1;
    EXPECT_EQ(ImageWordAt(e.t, wordIndex), c.imageWord);
    const auto& row = e.t.state().image.ParamTable[0];
    EXPECT_EQ(row.value, c.value);
    EXPECT_EQ(row.defaultValue, 100);
    char line[128];
    // The value is padded to five places, so -5 gets three spaces in front; -32768 needs six and
    // simply runs wider.
    std::snprintf(line, sizeof line, "DM20: Z offset = %5d, (100 @ 0x%04X)\r\n", c.value,
                  SyntheticCod::Position(e.cod.DmOffset(20)));
    // Only the start is compared, because lines for other rows may follow. The line is expected
    // for 100 too, so an applied row is listed even when its value did not change.
    EXPECT_EQ(e.t.state().image.ChangeList.substr(0, std::strlen(line)), line);
    // A changed value is bold inside its cell, where a browser shows it so.
    const std::string cells = c.bold ? "  <td> DM20: Z offset </td>    <td> <b>" +
                                           std::to_string(c.value) +
                                           "</b> </td>    <td> 100 </td>  "
                                     : "  <td> DM20: Z offset </td>    <td> 100 </td>    <td> 100 </td>  ";
    EXPECT_NE(e.t.state().report.ReportBody.find(cells), std::string::npos) << e.t.state().report.ReportBody;
  }
}

TEST(ParamEditor, RowsAndTheirPlaces) {
  // Model 4 has two extra rows, DM47 and DM48, at rows 9 and 10, which push TM48 from row 9 to row
  // 11.
  struct Case { int model; int rows; };
  for (const Case c : {Case{1, 10}, Case{4, 12}, Case{9, 10}}) {
    SCOPED_TRACE(c.model);
    Editor e(c.model);
    EXPECT_EQ(e.t.state().image.paramCount, c.rows);
    // Building again must replace the rows; appending them would turn 10 into 20.
    BuildParamTable(e.t.session);                       // a second preparation
    EXPECT_EQ(e.t.state().image.paramCount, c.rows);

    // The dialog is driven directly here, without EditParameters, so that its controls can be
    // examined right after Init.
    ParamDialog dialog(e.t.session);
    dialog.Init();
    EXPECT_EQ(e.t.desktop.windowTitle, kAppTitle);
    EXPECT_EQ(dialog.caption, "KVR Parameters");
    EXPECT_EQ(dialog.TemplateId(), kParamDialogTemplate);
    EXPECT_TRUE(dialog.Control(kParamHeadingId).stepHeadingFont);
    EXPECT_EQ(dialog.Text(kParamHeadingId), "Parameters Editing");
    EXPECT_FALSE(dialog.Control(kParamBackId).enabled);
    EXPECT_EQ(dialog.Control(kParamNextId).kind, ControlKind::DefaultButton);
    // Rows are 20 pixels apart and each edit box sits 2 pixels below its label: for row 11 the
    // label is at y = 67 + 220 = 287 and the box at 289.
    for (int r = 0; r < c.rows; ++r) {
      SCOPED_TRACE(r);
      const ControlState& edit = dialog.Control(kParamEditIdBase + r);
      const ControlState& label = dialog.Control(kParamLabelIdBase + r);
      ASSERT_TRUE(edit.pixelRect && label.pixelRect);
      EXPECT_EQ(edit.kind, ControlKind::Edit);
      EXPECT_EQ(edit.pixelRect->x, 210);
      EXPECT_EQ(edit.pixelRect->y, 67 + 20 * r + 2);
      EXPECT_EQ(edit.pixelRect->width, 60);
      EXPECT_EQ(edit.pixelRect->height, 14);
      EXPECT_EQ(label.pixelRect->x, 26);
      EXPECT_EQ(label.pixelRect->y, 67 + 20 * r);
      EXPECT_EQ(label.pixelRect->width, 180);
      EXPECT_EQ(label.pixelRect->height, 14);
      EXPECT_TRUE(edit.enabled);
      EXPECT_EQ(label.text, e.t.state().image.ParamTable[r].name);
    }
    // Edit ids run on from the base without a gap, so the id after the last row must not exist.
    EXPECT_EQ(dialog.controls.count(kParamEditIdBase + c.rows), 0u);
    EXPECT_EQ(dialog.Text(kParamEditIdBase), "100");
    EXPECT_EQ(dialog.Text(kParamEditIdBase + c.rows - 1), "30");
    EXPECT_EQ(dialog.Text(kParamLabelIdBase + c.rows - 1), "TM48: Maximum showel speed");
    if (c.model == 4) {
      EXPECT_EQ(dialog.Text(kParamLabelIdBase + 9), "DM47: Upper carrousel offset");
      EXPECT_EQ(dialog.Text(kParamLabelIdBase + 10), "DM48: Levels in lower carrousel");
    }
  }
}

TEST(ParamEditor, ARowNotFound) {
  SyntheticCod cod = Editor::Program();
  // Without DM22 in the program, its row stays in the table as row 1 with the value -1, and the
  // note about it is already written when the Editor has been constructed.
  cod.dms.erase(22);
  Editor e(1, cod);
  EXPECT_EQ(e.t.state().image.ParamTable[1].value, -1);
  EXPECT_EQ(e.t.state().image.ChangeList, "DM22: Transfer Z position - Not found in COD file\r\n");
  EXPECT_NE(e.t.state().report.ReportBody.find(
                "<b>Not found in COD file - DM22: Transfer Z position <br> \r </b>"),
            std::string::npos);

  bool disabledMinusOne = false;
  // The box of the missing row shows -1 but is disabled, and it does not keep Next from closing
  // the dialog.
  e.t.desktop.OnDialog(kParamDialogTemplate, [&](DialogModel& dialog) {
    disabledMinusOne = dialog.Text(kParamEditIdBase + 1) == "-1" &&
                       !dialog.Control(kParamEditIdBase + 1).enabled;
    dialog.Command(kParamNextId);
  });
  ASSERT_TRUE(EditParameters(e.t.session));
  EXPECT_TRUE(disabledMinusOne);
  ApplyParamTable(e.t.session);
  // The " =" matters: the earlier not-found note also begins with "DM22: Transfer Z position", and
  // only a value line has the equals sign. DM23 must still appear in the report, so a missing row
  // does not stop the ones after it.
  EXPECT_EQ(e.t.state().image.ChangeList.find("DM22: Transfer Z position ="), std::string::npos);
  EXPECT_EQ(e.t.state().report.ReportBody.find("<td> DM22"), std::string::npos);
  EXPECT_NE(e.t.state().report.ReportBody.find("<td> DM23: Z pitch </td>"), std::string::npos);
}

TEST(ParamEditor, MoreInfoShowsTheChangeListInABoxOfTheDialog) {
  Editor e;
  // Replaces what building the table left in the list, so that the text of the box can be compared
  // exactly.
  e.t.state().image.ChangeList = "Serial number = 1234  at position 0x0079\r\n";
  e.t.desktop.OnDialog(kParamDialogTemplate, [](DialogModel& dialog) {
    dialog.Command(kParamMoreInfoId);
    EXPECT_FALSE(dialog.Ended());
    dialog.Command(kParamNextId);
  });
  ASSERT_TRUE(EditParameters(e.t.session));
  ASSERT_EQ(e.t.desktop.boxes.size(), 1u);
  const MessageBoxRequest& box = e.t.desktop.boxes[0];
  EXPECT_EQ(box.text, "Serial number = 1234  at position 0x0079\r\n");
  EXPECT_EQ(box.caption, "Another COD file modification");
  EXPECT_EQ(box.buttons, MbButtons::Ok);
  EXPECT_EQ(box.icon, MbIcon::Information);
  EXPECT_EQ(box.owner, MbOwner::Dialog);
  // The main window comes back after Next; after a cancel, in the next test, it stays hidden.
  EXPECT_TRUE(e.t.desktop.mainWindowShown);
}

TEST(ParamEditor, CancelAndTheCloseBoxStopThePreparation) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox);
    Editor e;
    // The log has to be running before the dialog is cancelled, or the event looked for below
    // would not be recorded.
    StartEventLog(e.t);
    e.t.desktop.OnDialog(kParamDialogTemplate, [closeBox](DialogModel& dialog) {
      // Typed before leaving so that there is something to discard: the table must still hold 100
      // afterwards.
      dialog.SetText(kParamEditIdBase, "555");
      if (closeBox) {
        dialog.Close();
      } else {
        dialog.Command(kParamCancelId);
      }
    });
    EXPECT_FALSE(EditParameters(e.t.session));
    EXPECT_FALSE(e.t.desktop.mainWindowShown);
    EXPECT_EQ(e.t.state().image.ParamTable[0].value, 100);
    const auto events = LoggedEvents(e.t);
    EXPECT_NE(std::find(events.begin(), events.end(), Event("GetLastError", "0")), events.end());
    EXPECT_EQ(e.t.desktop.statusHistory.back(), kStoppedByUserText);
  }
}

}  // namespace
}  // namespace velunor::test
