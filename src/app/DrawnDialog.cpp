/*
 * Passes a press to the model and closes the window once, setting the flag before Finish so that a
 * nested call cannot finish it again.
 */
#include "app/DrawnDialog.h"

namespace velunor {

void DrawnDialog::Press(int controlId) {
  if (finishing_) return;
  WriteBack();
  if (busy_ != nullptr) {
    BusyDepth::Scope scope(*busy_);
    model_.Command(controlId);
  } else {
    model_.Command(controlId);
  }
  Refresh();
  AfterPress(controlId);
  FinishIfEnded();
}

void DrawnDialog::FinishIfEnded() {
  if (!model_.Ended() || finishing_) return;
  finishing_ = true;
  Finish(model_.Result());
}

}  // namespace velunor
