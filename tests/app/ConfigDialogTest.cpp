// The configuration wizard (dialog 106): page routes, clearing of skipped pages, what Back
// keeps and drops, the flag words and the way the dialog ends.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSession.h"
#include "app/ConfigDialog.h"
#include "core/ControlIds.h"
#include "log/StatusTexts.h"

namespace velunor::test {
namespace {

// Plays the operator on an open dialog: "p<slot>" clicks the radio button of that slot on a
// one-of page or toggles the check box on a bit-set page, "n" presses Next, "b" Back,
// "c" Cancel, "x" the close box.
void Play(ConfigDialog& dialog, SessionState& state, const std::string& script) {
  // Steps are separated by blanks and slots count from 0: "p2 n" picks the third option and
  // presses Next.
  std::istringstream in(script);
  std::string step;
  while (in >> step) {
    if (step[0] == 'p') {
      const int slot = std::stoi(step.substr(1));
      // The kind is read afresh at each step, since an earlier Next or Back in the same script may
      // have changed the page.
      if (state.wizard.ConfigPages[state.wizard.currentPage].kind == OneOf) {
        dialog.ClickRadio(kConfigRadioIds[slot]);
      } else {
        // A check box is flipped, so naming a slot twice leaves it as it was.
        dialog.SetChecked(kConfigCheckIds[slot], !dialog.Checked(kConfigCheckIds[slot]));
      }
    } else if (step == "n") {
      dialog.Command(kConfigNextId);
    } else if (step == "b") {
      dialog.Command(kConfigBackId);
    } else if (step == "c") {
      dialog.Command(kConfigCancelId);
    } else if (step == "x") {
      dialog.Close();
    }
  }
}

// The slots whose control is on, on the page shown.
std::set<int> CheckedSlots(ConfigDialog& dialog) {
  std::set<int> on;
  for (int i = 0; i < 6; ++i) {
    // Radio button and check box of a slot are both asked, so the same function serves either kind
    // of page.
    if (dialog.Checked(kConfigRadioIds[i]) || dialog.Checked(kConfigCheckIds[i])) on.insert(i);
  }
  return on;
}

// A session with the dialog open on its first page. The session is declared before the dialog
// because the dialog is built from it, and the pages are reset before Init shows one.
struct Opened {
  TestSession t;
  ConfigDialog dialog{t.session};
  Opened() {
    ResetConfigPages(t.state());
    dialog.Init();
  }
};

// One full walk through the wizard with the pages it must pass and the two words it must produce.
struct FlagCase {
  const char* name;
  const char* script;
  std::vector<int> route;   // currentPage after each Next
  std::uint16_t word3000, word3100;
  const char* flagsText;
};

// The routes show the skips: slot 5 (QPX) leads from page 0 straight to 4, slot 4 (Miravel) from 1
// to 3. In the second word CO2 counts 0x8000, N2 0x4000 and O2 0x2000, so CO2 with O2 gives
// 0xA000; both Slide rows also hold 0x0040. A script ending in "n n" leaves the gas page with
// nothing ticked, which is allowed there.
const FlagCase kFlagCases[] = {
    {"Kivora 40, Standard, IC, Above, HS, Swap, no gas", "p0 n p0 n p0 n p0 n p0 n p0 n n",
     {1, 2, 3, 4, 5, 6, 7}, 0x0002, 0x0020, "Flags = 0x0002, 0x0020"},
    {"Miravel, Mirrored, Below, UHS, Lift, CO2 and O2", "p4 n p1 n p1 n p1 n p2 n p0 p2 n",
     {1, 3, 4, 5, 6, 7}, 0xD0C0, 0xA000, "Flags = 0xD0C0, 0xA000"},
    {"QPX, HS, Slide, N2", "p5 n p0 n p1 n p1 n", {4, 5, 6, 7}, 0x1800, 0x4040,
     "Flags = 0x1800, 0x4040"},
    {"Kivora 1000, Mirrored, DF, Below, UHS, Slide, all gases",
     "p3 n p1 n p5 n p1 n p1 n p1 n p0 p1 p2 n", {1, 2, 3, 4, 5, 6, 7}, 0x40C9, 0xE040,
     "Flags = 0x40C9, 0xE040"},
    {"Kivora 500, HC, UHS; Lift adds nothing on this model",
     "p2 n p0 n p1 n p0 n p1 n p2 n n", {1, 2, 3, 4, 5, 6, 7}, 0x4004, 0x0000,
     "Flags = 0x4004, 0x0000"},
    {"Miravel with HS and Swap go to relays 3000", "p4 n p0 n p0 n p0 n p0 n n",
     {1, 3, 4, 5, 6, 7}, 0x1020, 0x0000, "Flags = 0x1020, 0x0000"},
};

TEST(ConfigDialog, FlagWords) {
  for (const auto& c : kFlagCases) {
    SCOPED_TRACE(c.name);
    // A fresh session for each row, so no choice carries over from the row before.
    Opened o;
    std::vector<int> route;
    std::istringstream in(c.script);
    std::string step;
    while (in >> step) {
      // Played one step at a time, so that the page can be noted after each Next.
      Play(o.dialog, o.t.state(), step);
      if (step == "n") route.push_back(o.t.state().wizard.currentPage);
    }
    EXPECT_EQ(route, c.route);
    EXPECT_EQ(o.t.state().wizard.flagWord3000, c.word3000);
    EXPECT_EQ(o.t.state().wizard.flagWord3100, c.word3100);
    EXPECT_EQ(o.t.state().wizard.flagsText, c.flagsText);
    // The page shown last is the result page with the words on its description line.
    EXPECT_EQ(o.dialog.Text(kConfigDescriptionId), o.t.state().wizard.flagsText);
    // The second arrow marks the last page: one more Next ends the dialog with kConfigEndNext
    // instead of turning a page.
    EXPECT_EQ(o.dialog.Text(kConfigNextId), "&Next >>");
    EXPECT_FALSE(o.dialog.Ended());
    o.dialog.Command(kConfigNextId);
    EXPECT_TRUE(o.dialog.Ended());
    EXPECT_EQ(o.dialog.Result(), kConfigEndNext);
  }
}

// Fills the pages by hand and opens no dialog, so only the calculation is tested. Both chosen
// pages need their slot and their value set; the untouched ones add nothing.
TEST(ConfigDialog, FlagsTextIsFormedFromTheWords) {
  SessionState state;
  state.wizard.ConfigPages[kModelPage].selected = 4;
  state.wizard.ConfigPages[kModelPage].value = 8;
  state.wizard.ConfigPages[kStationPage].selected = 0;
  state.wizard.ConfigPages[kStationPage].value = 1;
  ComputeFlagWords(state);
  EXPECT_EQ(state.wizard.flagWord3000, 0x0020);
  EXPECT_EQ(state.wizard.flagsText, "Flags = 0x0020, 0x0000");
}

// One script with the page it must end on, the slots then switched on and the state of Back.
struct NavCase {
  const char* name;
  const char* script;
  int page;                 // currentPage afterwards
  std::set<int> checked;    // slots on, on the page shown
  bool backEnabled;
};

// In the skipped-page row, Kivora 40 leads to pages 1 and 2, two presses of Back return to 0, and
// QPX jumps to 4 past page 1. Back then lands on 0, and Kivora 200 opens page 1 with its earlier
// choice gone. A one-of page without a choice holds Next back, and a click counts as stored only
// once Next is pressed.
const NavCase kNavCases[] = {
    {"page 0 has Back disabled", "", 0, {}, false},
    {"Back on page 0 does nothing", "p1 b", 0, {1}, false},
    {"Next on page 0 without a choice stays", "n n", 0, {}, false},
    {"a skipped page is cleared: QPX, back, Kivora 200 shows page 1 empty",
     "p0 n p0 n b b p5 n b p1 n", 1, {}, true},
    {"Back from page 4 with QPX returns to page 0 with QPX shown", "p5 n b", 0, {5}, false},
    {"Miravel: Back on page 3 returns to page 1", "p4 n p1 n b", 1, {1}, true},
    {"Back drops a choice not confirmed with Next", "p0 n p1 b n", 1, {}, true},
    {"Back keeps what Next stored", "p0 n p1 n b", 1, {1}, true},
    {"Back from page 7 restores the ticked gases of page 6", "p5 n p0 n p1 n p0 p2 n b", 6,
     {0, 2}, true},
    {"Next on a one-of page without a choice stays", "p0 n n", 1, {}, true},
};

TEST(ConfigDialog, Navigation) {
  for (const auto& c : kNavCases) {
    SCOPED_TRACE(c.name);
    Opened o;
    Play(o.dialog, o.t.state(), c.script);
    EXPECT_EQ(o.t.state().wizard.currentPage, c.page);
    EXPECT_EQ(CheckedSlots(o.dialog), c.checked);
    EXPECT_EQ(o.dialog.Control(kConfigBackId).enabled, c.backEnabled);
    // Compares the title with that of the expected page, so a page number that changed without a
    // redraw would fail.
    EXPECT_EQ(o.dialog.Text(kConfigPageTitleId), o.t.state().wizard.ConfigPages[c.page].title);
    EXPECT_FALSE(o.dialog.Ended());
  }
}

TEST(ConfigDialog, MiravelClearsTheTypeChosenBefore) {
  Opened o;
  // Chooses slot 5 on the type page, goes back three pages to 0 and takes Miravel, whose route
  // passes over the type page.
  Play(o.dialog, o.t.state(), "p0 n p0 n p5 n b b b p4 n p0 n");
  EXPECT_EQ(o.t.state().wizard.currentPage, kGatePage);
  // The skipped page must be empty in both fields, slot -1 and value 0, or the old type would
  // still enter the words.
  EXPECT_EQ(o.t.state().wizard.ConfigPages[kTypePage].selected, -1);
  EXPECT_EQ(o.t.state().wizard.ConfigPages[kTypePage].value, 0);
  Play(o.dialog, o.t.state(), "p0 n p0 n p0 n n");
  EXPECT_EQ(o.t.state().wizard.flagsText, "Flags = 0x1020, 0x0000");   // no 0x0009 of DF
}

TEST(ConfigDialog, BackAndNextFromTheResultPageRecomputesTheWords) {
  Opened o;
  Play(o.dialog, o.t.state(), "p5 n p0 n p1 n p1 n");
  EXPECT_EQ(o.t.state().wizard.flagsText, "Flags = 0x1800, 0x4040");
  // Back returns to the gas page with N2 still ticked. The second word goes from 0x4040 to 0x8040:
  // 0x4000 leaves for N2 and 0x8000 comes in for CO2.
  Play(o.dialog, o.t.state(), "b p1 p0 n");   // N2 off, CO2 on
  EXPECT_EQ(o.t.state().wizard.flagsText, "Flags = 0x1800, 0x8040");
  // The line shown must follow as well, not only the stored text.
  EXPECT_EQ(o.dialog.Text(kConfigDescriptionId), "Flags = 0x1800, 0x8040");
}

TEST(ConfigDialog, OpensOnThePageWithItsOptions) {
  Opened o;
  EXPECT_EQ(o.dialog.caption, kAppTitle);
  EXPECT_EQ(o.dialog.Text(kConfigHeaderId), "Parameters Selection");
  EXPECT_TRUE(o.dialog.Control(kConfigHeaderId).stepHeadingFont);
  EXPECT_TRUE(o.dialog.Control(kConfigPageTitleId).stepHeadingFont);
  EXPECT_EQ(o.dialog.Text(kConfigPageTitleId), "Kivora model");
  EXPECT_EQ(o.dialog.Text(kConfigRadioIds[0]), "&1. Kivora 40");
  // The digit in a caption is not the slot number plus one: the sixth slot reads "&9.".
  EXPECT_EQ(o.dialog.Text(kConfigRadioIds[5]), "&9. QPX");
  EXPECT_EQ(o.dialog.Text(kConfigNextId), "&Next >");
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(o.dialog.Control(kConfigRadioIds[i]).visible);
    EXPECT_FALSE(o.dialog.Control(kConfigCheckIds[i]).visible);
  }
  // The handler page has two options; the other slots are hidden and empty.
  Play(o.dialog, o.t.state(), "p0 n");
  EXPECT_TRUE(o.dialog.Control(kConfigRadioIds[1]).visible);
  EXPECT_FALSE(o.dialog.Control(kConfigRadioIds[2]).visible);
  EXPECT_EQ(o.dialog.Text(kConfigRadioIds[2]), "");
  // The gassing page shows check boxes in the same places.
  Play(o.dialog, o.t.state(), "p0 n p0 n p0 n p0 n p0 n");
  EXPECT_EQ(o.dialog.Text(kConfigPageTitleId), "Gasing options");
  EXPECT_TRUE(o.dialog.Control(kConfigCheckIds[2]).visible);
  EXPECT_EQ(o.dialog.Text(kConfigCheckIds[2]), "&3. O2");
  EXPECT_FALSE(o.dialog.Control(kConfigCheckIds[3]).visible);
  EXPECT_FALSE(o.dialog.Control(kConfigRadioIds[0]).visible);
}

// Both ways out give the same result, so the caller cannot tell them apart by it. Only Cancel
// writes to the status line; the close box leaves the status history empty.
TEST(ConfigDialog, CancelLogsUserBreakAndCloseEndsSilently) {
  {
    Opened o;
    Play(o.dialog, o.t.state(), "p0 n c");
    EXPECT_TRUE(o.dialog.Ended());
    EXPECT_EQ(o.dialog.Result(), kConfigEndCancel);
    EXPECT_EQ(o.t.desktop.Text(ctl::kStatusLine), kUserBreakText);
  }
  {
    Opened o;
    Play(o.dialog, o.t.state(), "p0 n x");
    EXPECT_TRUE(o.dialog.Ended());
    EXPECT_EQ(o.dialog.Result(), kConfigEndCancel);
    EXPECT_TRUE(o.t.desktop.statusHistory.empty());
  }
}

}  // namespace
}  // namespace velunor::test
