// The serial number dialog (105): what a typed text gives, when the dialog closes, and the
// identification block it appends to the report.
#include <gtest/gtest.h>

#include <string>

#include "TestSession.h"
#include "app/SerialDialog.h"
#include "app/WizardPages.h"
#include "core/SettingNames.h"

namespace velunor::test {
namespace {

// Types a text, presses Next and checks four places that must agree: the number in the wizard
// state, the dialog's end, the report body and the message boxes. A number that is taken reaches
// the state and the report and ends the dialog; a refused one leaves 0 and keeps the dialog open
// for another try. Customer and comment are taken on the same Next and are also kept as settings.
// Init must run before the typing, since it fills the customer from those settings and shows or
// hides the extra fields by the production flag.
struct TypedCase {
  const char* typed;
  int entered;
  bool closes;
};

// Only a number from 1 to 65535 (blanks around it aside) closes the dialog.
const TypedCase kTypedCases[] = {
    {"1234", 1234, true}, {" 42abc", 0, false}, {"abc", 0, false},   {"0", 0, false},
    {"-5", 0, false},     {"12000", 12000, true}, {"+7", 7, true},   {" 42 ", 42, true},
    {"65535", 65535, true}, {"65536", 0, false}, {"99999", 0, false},
};

TEST(SerialDialog, TypedText) {
  for (const auto& c : kTypedCases) {
    SCOPED_TRACE(c.typed);
    // A new session for each row keeps the report body and the list of boxes empty at the start,
    // so both can be compared whole.
    TestSession t;
    SerialDialog dialog(t.session);
    dialog.Init();
    dialog.SetText(kSerialEditId, c.typed);
    dialog.Command(kSerialNextId);
    // A refused text gives 0, not the part that could be read: " 42abc" must not give 42, and
    // 99999 must not wrap to 34463 (99999 - 65536).
    EXPECT_EQ(t.state().wizard.enteredSerial, c.entered);
    EXPECT_EQ(dialog.Ended(), c.closes);
    if (c.closes) {
      EXPECT_EQ(dialog.Result(), kSerialNextId);
    }
    // A taken number appends the identification block, the text as typed; a refused text
    // appends nothing and is answered with a box.
    EXPECT_EQ(t.state().report.ReportBody,
              c.closes ? std::string("<!-- Kivora Identification --><!-- ") + c.typed + " --></table>"
                       : std::string());
    if (c.closes) {
      EXPECT_TRUE(t.desktop.boxes.empty());
    } else {
      // Asserted, not just expected, because the next line indexes the list and must not run on an
      // empty one.
      ASSERT_EQ(t.desktop.boxes.size(), 1u);
      EXPECT_EQ(t.desktop.boxes[0].text, kSerialRangeText);
    }
  }
}

TEST(SerialDialog, EmptyTextStaysOpenAndAppendsNothing) {
  TestSession t;
  // Starts at 77 so that the 0 below proves that Next reset the number; from a fresh state the 0
  // would prove nothing.
  t.state().wizard.enteredSerial = 77;
  SerialDialog dialog(t.session);
  dialog.Init();
  dialog.Command(kSerialNextId);
  EXPECT_FALSE(dialog.Ended());
  EXPECT_EQ(t.state().wizard.enteredSerial, 0);
  EXPECT_EQ(t.state().report.ReportBody, "");
}

TEST(SerialDialog, ARefusedTextAppendsNothingAndTheNextNumberIsTaken) {
  TestSession t;
  SerialDialog dialog(t.session);
  dialog.Init();
  // The refusal and the good number go through the same dialog. The body must then hold a single
  // block with 1234 and no trace of "abc".
  dialog.SetText(kSerialEditId, "abc");
  dialog.Command(kSerialNextId);
  dialog.SetText(kSerialEditId, "1234");
  dialog.Command(kSerialNextId);
  EXPECT_TRUE(dialog.Ended());
  EXPECT_EQ(t.state().report.ReportBody, "<!-- Kivora Identification --><!-- 1234 --></table>");
}

TEST(SerialDialog, CustomerAndCommentRowsAndSettings) {
  TestSession t;
  // Set before Init, because the visibility of the customer and comment fields is checked right
  // after it.
  t.state().options.productionMode = true;
  t.settings.values[setting::kLastCustomer] = "Old Lab";
  SerialDialog dialog(t.session);
  dialog.Init();
  EXPECT_EQ(dialog.Text(kCustomerEditId), "Old Lab");
  EXPECT_EQ(dialog.Text(kCommentEditId), "");
  for (int id : {kCustomerGroupId, kCustomerLabelId, kCustomerEditId, kCommentLabelId,
                 kCommentEditId}) {
    EXPECT_TRUE(dialog.Control(id).visible) << id;
  }
  dialog.SetText(kSerialEditId, "2345");
  dialog.SetText(kCustomerEditId, "Lab & Co");
  dialog.SetText(kCommentEditId, "rack 3");
  dialog.Command(kSerialNextId);
  EXPECT_TRUE(dialog.Ended());
  EXPECT_EQ(t.state().wizard.customerText, "Lab & Co");
  EXPECT_EQ(t.state().wizard.commentText, "rack 3");
  // Customer comes before comment, each row ends in a lone \r, and the table is closed after the
  // last row. The ampersand is escaped only here: the wizard state and the setting keep "Lab & Co"
  // as typed.
  EXPECT_EQ(t.state().report.ReportBody,
            "<!-- Kivora Identification --><!-- 2345 -->"
            "<tr>   <td> Customer </td>    <td> Lab &amp; Co </td>  </tr>\r"
            "<tr>   <td> Comment </td>    <td> rack 3 </td>  </tr>\r"
            "</table>");
  EXPECT_EQ(t.settings.values[setting::kLastCustomer], "Lab & Co");
  EXPECT_EQ(t.settings.values[setting::kLastComment], "rack 3");
}

TEST(SerialDialog, OutsideProductionTheHiddenCustomerIsStillWritten) {
  TestSession t;
  t.settings.values[setting::kLastCustomer] = "Old Lab";
  SerialDialog dialog(t.session);
  dialog.Init();
  for (int id : {kCustomerGroupId, kCustomerLabelId, kCustomerEditId, kCommentLabelId,
                 kCommentEditId}) {
    EXPECT_FALSE(dialog.Control(id).visible) << id;
  }
  dialog.SetText(kSerialEditId, "1234");
  dialog.Command(kSerialNextId);
  // Hiding the field does not empty it: Init filled it from the setting, and Next writes whatever
  // it holds.
  EXPECT_NE(t.state().report.ReportBody.find("<td> Old Lab </td>"), std::string::npos);
  EXPECT_EQ(t.settings.values[setting::kLastCustomer], "Old Lab");
  // An empty comment creates no setting. The check uses count because operator[] would add the
  // missing key and hide the difference.
  EXPECT_EQ(t.settings.values.count(setting::kLastComment), 0u);
}

TEST(SerialDialog, OpeningDropsTheVersionFromTheWindowTitle) {
  TestSession t;
  // Starts from the full main window title, so that the shorter one below must come from Init.
  t.desktop.windowTitle = MainWindowTitle();
  SerialDialog dialog(t.session);
  dialog.Init();
  EXPECT_EQ(t.desktop.windowTitle, kAppTitle);
  EXPECT_EQ(dialog.caption, "Enter serial number");
  EXPECT_FALSE(dialog.Control(kSerialBackId).enabled);
  EXPECT_TRUE(dialog.Control(kSerialHeadingId).stepHeadingFont);
}

// Cancel and the close box have to end alike, with the cancel result. The typed number and
// customer are dropped, since nothing is taken over before Next.
TEST(SerialDialog, CancelAndCloseChangeNothing) {
  for (bool close : {false, true}) {
    TestSession t;
    SerialDialog dialog(t.session);
    dialog.Init();
    dialog.SetText(kSerialEditId, "1234");
    dialog.SetText(kCustomerEditId, "Someone");
    if (close) {
      dialog.Close();
    } else {
      dialog.Command(kSerialCancelId);
    }
    EXPECT_TRUE(dialog.Ended());
    EXPECT_EQ(dialog.Result(), kSerialCancelId);
    EXPECT_EQ(t.state().wizard.enteredSerial, 0);
    EXPECT_EQ(t.state().report.ReportBody, "");
    EXPECT_EQ(t.settings.values.count(setting::kLastCustomer), 0u);
  }
}

}  // namespace
}  // namespace velunor::test
