// The in-memory dialog templates of the Win32 front end: every control of the core's
// templates is made with its id and lies exactly at its dialog units, and the texts' lines
// reach the controls with CR LF.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "win/DialogBuilder.h"

namespace velunor::win {
namespace {

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the default focus; zero for every
// other message leaves it to the default handling.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The progress bar's window class, as the program registers it.
class DialogBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A dialog whose template names an unregistered window class is normally not created at all,
    // so this has to come before the tests build one.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
  }
};

TEST_F(DialogBuilder, ControlsLieAtTheirDialogUnits) {
  for (int templateId : {ctl::kMainWindowTemplate, kOptionsDialogTemplate, kSerialDialogTemplate,
                         kConfigDialogTemplate, kParamDialogTemplate}) {
    SCOPED_TRACE(templateId);
    const DialogTemplate& layout = *FindDialogTemplate(templateId);
    // Only the main window passes true here; the dialogs pass false.
    const auto words = BuildDialogTemplate(layout, templateId == ctl::kMainWindowTemplate);
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                             reinterpret_cast<LPCDLGTEMPLATEA>(words.data()),
                                             nullptr, &PlainProc, 0);
    ASSERT_NE(dialog, nullptr);
    char caption[256] = {};
    GetWindowTextA(dialog, caption, sizeof(caption));
    EXPECT_STREQ(caption, layout.caption);
    RECT client{};
    GetClientRect(dialog, &client);
    // MapDialogRect scales by the dialog's own font, so the expected pixels follow the machine's
    // font and no fixed numbers are needed. The client area starts at 0,0, which makes its right
    // and bottom its size.
    RECT size{0, 0, layout.width, layout.height};
    MapDialogRect(dialog, &size);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    for (const TemplateControl& control : layout.controls) {
      // A drop-down list's height includes its list; pictures take their bitmap's size.
      if (control.id == kNoId || control.kind == ControlKind::ComboBox) continue;
      SCOPED_TRACE(control.id);
      HWND made = GetDlgItem(dialog, control.id);
      ASSERT_NE(made, nullptr);
      // Windows converts the place and the size each on its own, as MapDialogRect does.
      RECT expected{control.x, control.y, control.width, control.height};
      // Width and height travel in right and bottom here and become edges only after the
      // conversion. At a horizontal base unit of 6 pixels, x 7 and width 7 are 10.5 pixels each
      // and are rounded separately, so their sum is not the 21 that converting the edge 14 would
      // give.
      MapDialogRect(dialog, &expected);
      expected.right += expected.left;
      expected.bottom += expected.top;
      RECT place{};
      GetWindowRect(made, &place);
      // GetWindowRect answers in screen coordinates; the RECT is mapped as two points into the
      // dialog's client area, where the template places its controls.
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
      EXPECT_EQ(place.left, expected.left);
      EXPECT_EQ(place.top, expected.top);
      if (control.kind != ControlKind::Picture && control.kind != ControlKind::SunkenPicture) {
        EXPECT_EQ(place.right, expected.right);
        EXPECT_EQ(place.bottom, expected.bottom);
      }
      // The style bit tells the control's own state, whereas IsWindowVisible would also depend on
      // the dialog being shown.
      const LONG_PTR style = GetWindowLongPtrA(made, GWL_STYLE);
      EXPECT_EQ((style & WS_VISIBLE) != 0, !control.hidden);
      EXPECT_EQ(IsWindowEnabled(made) != FALSE, !control.disabled);
    }
    DestroyWindow(dialog);
  }
}

TEST_F(DialogBuilder, TemplateTextsReachTheControls) {
  const DialogTemplate& layout = *FindDialogTemplate(ctl::kMainWindowTemplate);
  const auto words = BuildDialogTemplate(layout, true);
  HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                           reinterpret_cast<LPCDLGTEMPLATEA>(words.data()), nullptr,
                                           &PlainProc, 0);
  ASSERT_NE(dialog, nullptr);
  // GetDlgItemTextA cuts a text to the buffer, so one of 512 characters or more would fail the
  // comparison.
  char text[512] = {};
  GetDlgItemTextA(dialog, ctl::kPrompt, text, sizeof(text));
  EXPECT_EQ(std::string(text), WindowsLines(kConverterWarningPrompt));
  GetDlgItemTextA(dialog, ctl::kNext, text, sizeof(text));
  EXPECT_STREQ(text, kNextText);
  DestroyWindow(dialog);
}

struct LinesCase {
  const char* name;
  const char* core;
  const char* windows;
};
// A CR LF pair counts as one break, while "\r\r" is two and gives two pairs, which keeps the empty
// line.
const LinesCase kLinesCases[] = {
    {"lone CR", "a\rb", "a\r\nb"},
    {"CR LF kept", "a\r\nb", "a\r\nb"},
    {"lone LF", "a\nb", "a\r\nb"},
    {"empty lines", "a\r\rb", "a\r\n\r\nb"},
    {"no break", "abc", "abc"},
};

TEST(WindowsLines, LoneBreaksBecomeCrLf) {
  for (const auto& c : kLinesCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowsLines(c.core), c.windows);
  }
}

}  // namespace
}  // namespace velunor::win
