// src/win/ModelDialogWindow.h
//
// A DialogModel (dialogs 104 to 107) drawn as a Win32 dialog made from its template at run
// time. The window shows what the model's controls hold (Refresh), passes the buttons'
// presses through DrawnDialog (what the operator typed or ticked is written back, then
// Command; Enter presses the default button, Esc is Cancel, kDialogCancelId) and the close
// box to Close, and ends once the model has. Controls the model makes at run time (the
// parameter rows) are created at their pixel places, scaled from the templates' own font to
// this dialog's. Modal dialogs run in DialogBoxIndirectParamA; the Options window is
// modeless and reports its end through `ended`.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/DrawnDialog.h"
#include "core/DialogModel.h"
#include "core/Language.h"

namespace velunor::win {

class InputGate;

struct DialogLook {
  HFONT stepHeading = nullptr;   // the dialog font in bold, for step headings
  std::function<bool()> waitCursor;   // true while the wait cursor is up
  Language language = Language::English;   // the run's: every text of the system shown in it
};

class ModelDialogWindow : private DrawnDialog {
 public:
  ModelDialogWindow(DialogModel& model, const DialogLook& look, InputGate* gate);
  ModelDialogWindow(std::unique_ptr<DialogModel> model, const DialogLook& look, InputGate* gate);
  ~ModelDialogWindow();
  ModelDialogWindow(const ModelDialogWindow&) = delete;
  ModelDialogWindow& operator=(const ModelDialogWindow&) = delete;

  // Init, Activate and the first Refresh run before the window shows; a model that ends in
  // Init never shows. With `over`, the window opens centred on that screen rectangle (where
  // the hidden main window was), not at the screen's corner. Returns the model's result.
  int RunModal(HWND owner, const RECT* over = nullptr);
  // The modeless window, shown; nullptr when the model ended in Init.
  HWND OpenModeless(HWND owner, std::function<void()> ended);

  HWND window() const { return window_; }
  DialogModel& model() { return model_; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Created();
  void Refresh() override;
  void WriteBack() override;
  void Finish(int result) override;
  void FitOptionsLogBox();
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  std::unique_ptr<DialogModel> ownedModel_;
  DialogModel& model_;
  DialogLook look_;
  bool modeless_ = false;
  HWND window_ = nullptr;
  std::function<void()> ended_;
  std::optional<RECT> over_;
  std::map<int, ControlKind> kinds_;   // every control with an id, as made
};

}  // namespace velunor::win
