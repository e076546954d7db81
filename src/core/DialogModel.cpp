/*
 * Fills a dialog's control map from its static template and keeps its radio buttons exclusive. An
 * unknown template id leaves the model as it was.
 */
#include "core/DialogModel.h"

#include "core/ControlIds.h"

namespace velunor {

void DialogModel::LoadTemplate() {
  const DialogTemplate* layout = FindDialogTemplate(TemplateId());
  if (layout == nullptr) return;
  caption = layout->caption;
  for (const TemplateControl& control : layout->controls) {
    // Controls without an id would all share one map entry.
    if (control.id == kNoId) continue;
    ControlState& state = Control(control.id);
    state.kind = control.kind;
    state.text = control.text;
    state.visible = !control.hidden;
    state.enabled = !control.disabled;
    state.stepHeadingFont = control.font == TemplateFont::StepHeading;
  }
}

// Treats all radio buttons of the dialog as one group; an id that matches none of them clears them
// all.
void DialogModel::ClickRadio(int id) {
  for (auto& [controlId, control] : controls) {
    if (control.kind == ControlKind::RadioButton) control.checked = (controlId == id);
  }
}

}  // namespace velunor
