#include "core/DialogModel.h"

namespace velunor {

void DialogModel::ClickRadio(int id) {
  for (auto& [controlId, control] : controls) {
    if (control.kind == ControlKind::RadioButton) control.checked = (controlId == id);
  }
}

}  // namespace velunor
