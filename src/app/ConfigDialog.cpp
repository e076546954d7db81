/*
 * Walks the operator through the pages and turns the stored picks into two 16-bit words. Next
 * saves the visible page's controls before it moves, while Back moves without saving; both choose
 * their route from the stored model, so a page skipped going forward is skipped going back too.
 * ComputeFlagWords runs as the gassing page is left with Next, so a choice changed after going
 * back reaches the words only once that page is passed again.
 */
#include "app/ConfigDialog.h"

#include <cstdio>

#include "core/Session.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"
#include "log/StatusTexts.h"

namespace velunor {

namespace {

constexpr int kModelQpx = 9;
constexpr int kModelMiravel = 8;

enum class ModelGroup { Kivora, Miravel, Qpx };

// Any number other than 9 and 8 falls to Kivora, including the 0 that ChosenOption gives for a
// page without a selection.
ModelGroup GroupOf(std::int32_t model) {
  if (model == kModelQpx) return ModelGroup::Qpx;
  if (model == kModelMiravel) return ModelGroup::Miravel;
  return ModelGroup::Kivora;
}

// The number of the chosen option of a one-of page, 0 when it has no selection.
std::int32_t ChosenOption(const ConfigPage& page) { return page.selected == -1 ? 0 : page.value; }

}  // namespace

// Example: a Kivora model with handler 2, type 6, gate 2, speed 2, station 1 and no gassing option
// gives 0x0040 | 0x0009 | 0x0080 | 0x4000 = 0x40C9 in the first word and 0x0020 in the second.
void ComputeFlagWords(SessionState& state) {
  const auto& pages = state.wizard.ConfigPages;
  const ModelGroup group = GroupOf(ChosenOption(pages[kModelPage]));
  const bool kivora = group == ModelGroup::Kivora;
  std::uint16_t word3000 = 0;
  std::uint16_t word3100 = 0;

  if (ChosenOption(pages[kModelPage]) == kModelQpx) word3000 = 0x0800;

  if (group != ModelGroup::Qpx && ChosenOption(pages[kHandlerPage]) == 2) word3000 |= 0x0040;

  if (kivora) {
    // Options 1 and 4 share a bit, as do 3 and 5, so the word alone does not tell them apart; 6
    // sets the bit of 3 and 5 plus 0x0008.
    switch (ChosenOption(pages[kTypePage])) {
      case 1: word3000 |= 0x0002; break;
      case 2: word3000 |= 0x0004; break;
      case 3: word3000 |= 0x0001; break;
      case 4: word3000 |= 0x0002; break;
      case 5: word3000 |= 0x0001; break;
      case 6: word3000 |= 0x0009; break;
      default: break;
    }
  }

  if (ChosenOption(pages[kGatePage]) == 2) {
    if (kivora) word3000 |= 0x0080;
    if (group == ModelGroup::Miravel) word3000 |= 0x8000;
  }

  switch (ChosenOption(pages[kSpeedPage])) {
    case 1:
      if (!kivora) word3000 |= 0x1000;
      break;
    case 2:
      // 0x5000 is 0x4000 plus the 0x1000 that speed 1 sets for the same models.
      word3000 |= kivora ? 0x4000 : 0x5000;
      break;
    default:
      break;
  }

  switch (ChosenOption(pages[kStationPage])) {
    case 1:
      if (kivora) {
        word3100 |= 0x0020;
      } else {
        word3000 |= 0x0020;
      }
      break;
    case 2:
      word3100 |= 0x0040;
      break;
    case 3:
      // On Kivora 0x0080 of this word belongs to the gate page, so station 3 sets nothing there.
      if (!kivora) word3000 |= 0x0080;
      break;
    default:
      break;
  }

  word3100 |= static_cast<std::uint16_t>(pages[kGasPage].value);

  state.wizard.flagWord3000 = word3000;
  state.wizard.flagWord3100 = word3100;
  char text[40];
  std::snprintf(text, sizeof text, "Flags = 0x%04X, 0x%04X", static_cast<unsigned>(word3000),
                static_cast<unsigned>(word3100));
  state.wizard.flagsText = text;
}

void ConfigDialog::Init() {
  LoadTemplate();
  caption = kAppTitle;
  Control(kConfigHeaderId).stepHeadingFont = true;
  ControlState& title = Control(kConfigPageTitleId);
  title.stepHeadingFont = true;
  // ShowConfigPage fills the title again, but returns early for a page number out of range; the
  // title then stays empty.
  title.text.clear();

  ShowConfigPage(session_.state.wizard.currentPage);
}

void ConfigDialog::ShowConfigPage(int p) {
  if (p < 0 || p >= kConfigPageCount) return;
  const ConfigPage& page = session_.state.wizard.ConfigPages[p];
  SetText(kConfigPageTitleId, page.title);
  Control(kConfigBackId).enabled = p != 0;

  const bool oneOf = page.kind == OneOf;
  // The item index also picks the radio button and check box, so a page may hold no more items
  // than either id array.
  for (std::size_t i = 0; i < page.items.size(); ++i) {
    const ConfigItem& item = page.items[i];
    ControlState& shown = Control(oneOf ? kConfigRadioIds[i] : kConfigCheckIds[i]);
    ControlState& hidden = Control(oneOf ? kConfigCheckIds[i] : kConfigRadioIds[i]);
    // Both controls of the slot are cleared because Next scans the whole id array; a tick left
    // from another page would count as a choice.
    shown.checked = false;
    hidden.checked = false;
    hidden.visible = false;
    hidden.text.clear();
    shown.text = item.text;
    shown.visible = !item.text.empty();
    // Item values are bit masks here: a stored 5 ticks the items worth 1 and 4. The value -1 is
    // left out because its bits would match every item with a nonzero value.
    if (!oneOf && !item.text.empty() && page.value != -1 && (page.value & item.value) != 0) {
      shown.checked = true;
    }
  }
  if (oneOf && page.selected >= 0 && page.selected < static_cast<int>(kConfigRadioIds.size())) {
    SetChecked(kConfigRadioIds[page.selected], true);
  }

  if (p == kResultPage) {
    SetText(kConfigDescriptionId, session_.state.wizard.flagsText);
    SetText(kConfigNextId, kConfigLastNextText);
  } else {
    SetText(kConfigNextId, kNextText);
    SetText(kConfigDescriptionId, page.description);
  }
}

// Does not save the page being left; Next has to do that first.
void ConfigDialog::GoTo(int page) {
  session_.state.wizard.currentPage = page;
  ShowConfigPage(page);
}

void ConfigDialog::Next() {
  SessionState& state = session_.state;
  const int p = state.wizard.currentPage;
  if (p < 0 || p >= kConfigPageCount) return;
  if (p == kResultPage) {
    EndDialog(kConfigEndNext);
    return;
  }
  ConfigPage& page = state.wizard.ConfigPages[p];
  if (page.kind == OneOf) {
    page.selected = -1;
    for (std::size_t i = 0; i < kConfigRadioIds.size(); ++i) {
      if (Checked(kConfigRadioIds[i])) page.selected = static_cast<int>(i);
    }
    // Without a choice the page stays open. Its selection is already -1 while value keeps the old
    // number, which is why ChosenOption looks at selected first.
    if (page.selected == -1) return;
    page.value = page.items[page.selected].value;
  } else {
    page.value = 0;
    for (std::size_t i = 0; i < kConfigCheckIds.size(); ++i) {
      if (Checked(kConfigCheckIds[i])) page.value |= page.items[i].value;
    }
  }

  // Read after the page was stored, so on the model page this is the choice just made.
  const std::int32_t model = ChosenOption(state.wizard.ConfigPages[kModelPage]);
  switch (p) {
    case kModelPage:
      if (model == kModelQpx) {
        ClearPage(state.wizard.ConfigPages[kHandlerPage]);
        ClearPage(state.wizard.ConfigPages[kTypePage]);
        ClearPage(state.wizard.ConfigPages[kGatePage]);
        GoTo(kSpeedPage);
      } else {
        GoTo(kHandlerPage);
      }
      break;
    case kHandlerPage:
      if (model == kModelMiravel) {
        ClearPage(state.wizard.ConfigPages[kTypePage]);
        GoTo(kGatePage);
      } else {
        GoTo(kTypePage);
      }
      break;
    case kGasPage:
      // Must come before GoTo, because showing the result page copies flagsText into the
      // description.
      ComputeFlagWords(state);
      GoTo(kResultPage);
      break;
    default:
      GoTo(p + 1);
      break;
  }
}

void ConfigDialog::Back() {
  SessionState& state = session_.state;
  const int p = state.wizard.currentPage;
  if (p <= 0 || p >= kConfigPageCount) return;
  const std::int32_t model = ChosenOption(state.wizard.ConfigPages[kModelPage]);
  if (p == kGatePage && model == kModelMiravel) {
    GoTo(kHandlerPage);
  } else if (p == kSpeedPage && model == kModelQpx) {
    GoTo(kModelPage);
  } else {
    GoTo(p - 1);
  }
}

void ConfigDialog::Command(int controlId) {
  if (Ended()) return;
  switch (controlId) {
    case kConfigNextId:
      Next();
      break;
    case kConfigBackId:
      Back();
      break;
    case kConfigCancelId:
      LogEvent(session_, EV_INFO, key::kMessage, kUserBreakText);
      EndDialog(kConfigEndCancel);
      break;
    default:
      break;
  }
}

void ConfigDialog::Close() {
  if (!Ended()) EndDialog(kConfigEndCancel);
}

}  // namespace velunor
