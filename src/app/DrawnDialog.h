// src/app/DrawnDialog.h
//
// The toolkit-free half of a dialog that a desktop draws from a DialogModel: what a press of
// one of its buttons does. What the operator typed and ticked goes into the model first, the
// model's Command runs inside a busy scope of the desktop's gate (so the input meant for the
// main window and the Options windows meanwhile is dropped), the window shows the model's
// new state, and once the model has ended the window finishes with the model's result, once
// only; after that presses are ignored. A toolkit's dialog class derives from this and
// supplies the drawing and the closing.
#pragma once

#include "app/BusyDepth.h"
#include "core/DialogModel.h"

namespace velunor {

class DrawnDialog {
 public:
  // `busy` may be null: the press then runs outside any busy scope.
  DrawnDialog(DialogModel& model, BusyDepth* busy) : model_(model), busy_(busy) {}
  virtual ~DrawnDialog() = default;
  DrawnDialog(const DrawnDialog&) = delete;
  DrawnDialog& operator=(const DrawnDialog&) = delete;

  // A press of control `controlId`, as a click on it would (Esc presses kDialogCancelId).
  void Press(int controlId);
  // Finishes the window if the model has ended and the window is not finishing already.
  void FinishIfEnded();
  bool Finishing() const { return finishing_; }

 protected:
  // The typed texts and ticks into the model.
  virtual void WriteBack() = 0;
  // The window shows what the model holds.
  virtual void Refresh() = 0;
  // After the redraw that follows a press, before the window finishes.
  virtual void AfterPress(int controlId) { (void)controlId; }
  // The window closes, handing `result` back.
  virtual void Finish(int result) = 0;

 private:
  DialogModel& model_;
  BusyDepth* busy_;
  bool finishing_ = false;
};

}  // namespace velunor
