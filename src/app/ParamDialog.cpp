/*
 * Builds one label and edit per parameter row, then takes the typed numbers back into ParamTable.
 * Next works in two passes: RefusedEdit checks every enabled row, and ReadRows stores values only
 * when none was refused. A bad entry in a late row therefore leaves the earlier rows unchanged as
 * well.
 */
#include "app/ParamDialog.h"

#include <string>

#include "core/Session.h"
#include "image/ParamEditor.h"

namespace velunor {

namespace {

constexpr std::size_t kTypedTextCapacity = 79;

constexpr int kRowTop = 67;
constexpr int kRowPitch = 20;
// Left of the buttons, two lines high, clear of the twelve rows of the largest table.
constexpr PixelRect kHintPlace{10, 322, 145, 28};

}  // namespace

void ParamDialog::Init() {
  SessionState& state = session_.state;
  LoadTemplate();
  session_.desktop().SetWindowTitle(kAppTitle);
  Control(kParamHeadingId).stepHeadingFont = true;

  for (int r = 0; r < state.image.paramCount; ++r) {
    const ParamEntry& entry = state.image.ParamTable[r];
    // Row 11, the last of twelve, starts at 67 + 220 = 287 and its edit ends at 303, above the
    // hint at 322.
    const int y = kRowTop + kRowPitch * r;
    ControlState& edit = Control(kParamEditIdBase + r);
    edit.kind = ControlKind::Edit;
    edit.text = std::to_string(entry.value);
    // A disabled edit is skipped by both passes, so the row's negative value survives Next.
    edit.enabled = entry.value >= 0;
    edit.pixelRect = PixelRect{210, y + 2, 60, 14};
    ControlState& label = Control(kParamLabelIdBase + r);
    label.kind = ControlKind::Static;
    label.text = entry.name;
    label.pixelRect = PixelRect{26, y, 180, 14};
  }
  ControlState& hint = Control(kParamHintId);
  hint.kind = ControlKind::Static;
  hint.text = kParamNumberHint;
  hint.visible = false;
  hint.pixelRect = kHintPlace;
}

// Stops at the first refused row and sets the hint's wording only; Command makes the hint visible
// and moves the focus.
int ParamDialog::RefusedEdit() {
  for (int r = 0; r < session_.state.image.paramCount; ++r) {
    const int id = kParamEditIdBase + r;
    if (!Control(id).enabled) continue;
    const std::string_view typed = std::string_view(Text(id)).substr(0, kTypedTextCapacity);
    int value = 0;
    // The number read here is dropped, as this pass only checks. 65535 passes, 65536 brings the
    // range hint, and an empty text the number hint.
    const TypedWord word = ReadTypedWord(typed, kLowestParamValue, kHighestParamValue, value);
    if (word == TypedWord::Number) continue;
    Control(kParamHintId).text = word == TypedWord::OutOfRange ? kParamRangeHint : kParamNumberHint;
    return id;
  }
  return kNoId;
}

// Call only after RefusedEdit returned kNoId. It cuts the text at the same length, so it reads
// exactly what was checked.
void ParamDialog::ReadRows() {
  SessionState& state = session_.state;
  for (int r = 0; r < state.image.paramCount; ++r) {
    const int id = kParamEditIdBase + r;
    // A row not found keeps its value; every enabled row passed RefusedEdit.
    int value = state.image.ParamTable[r].value;
    if (Control(id).enabled) {
      ReadTypedWord(std::string_view(Text(id)).substr(0, kTypedTextCapacity), kLowestParamValue,
                    kHighestParamValue, value);
    }
    state.image.ParamTable[r].value = value;
  }
}

void ParamDialog::Command(int controlId) {
  switch (controlId) {
    case kParamNextId: {
      const int refused = RefusedEdit();
      Control(kParamHintId).visible = refused != kNoId;
      if (refused != kNoId) {
        focusControl = refused;
        break;
      }
      ReadRows();
      EndDialog(kParamNextId);
      break;
    }
    case kParamCancelId:
      EndDialog(kParamCancelId);
      break;
    case kParamMoreInfoId:
      session_.desktop().MessageBox({session_.state.image.ChangeList, kMoreInfoCaption, MbButtons::Ok,
                                     MbIcon::Information, MbOwner::Dialog});
      break;
    default:
      break;
  }
}

// Goes through Command so that the close box and Cancel end with the same result.
void ParamDialog::Close() { Command(kParamCancelId); }

}  // namespace velunor
