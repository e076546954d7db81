// src/core/DialogModel.h
//
// The view model of one dialog (templates 104 to 107). A dialog procedure of the core keeps
// in `controls` what each control shows, starting from the dialog's template (LoadTemplate,
// the first step of every Init); a front end draws that, writes what the operator typed or
// ticked back into it, and forwards presses to Command (Enter presses the default button,
// Esc presses Cancel, kDialogCancelId) and the title bar's close box to Close. Once Ended()
// the front end closes the window and hands Result() back. Nothing here knows of a toolkit.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/DialogTemplates.h"

namespace velunor {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct ControlState {
  ControlKind kind = ControlKind::Static;
  std::string text;
  bool visible = true;
  bool enabled = true;
  bool checked = false;                  // radio buttons and check boxes
  bool stepHeadingFont = false;
  std::optional<PixelRect> pixelRect;    // controls created at run time, in client pixels
};

class DialogModel {
 public:
  virtual ~DialogModel() = default;

  virtual int TemplateId() const = 0;    // 104, 105, 106 or 107
  virtual void Init() = 0;               // the dialog is being opened
  virtual void Activate() {}             // the dialog gains activation
  virtual void Command(int controlId) = 0;
  virtual void Close() = 0;              // the title bar's close box

  bool Ended() const { return ended_; }
  int Result() const { return result_; }

  std::string caption;
  std::map<int, ControlState> controls;
  // A control that takes the keyboard focus, its text selected, when the front end next
  // draws the model (kNoId: none); the front end clears it once done.
  int focusControl = -1;

  // Every control of the template that has an id, with its kind, template text and state
  // at creation, and the template's caption.
  void LoadTemplate();

  // Helpers for dialog procedures and front ends.
  ControlState& Control(int id) { return controls[id]; }
  const std::string& Text(int id) { return controls[id].text; }
  void SetText(int id, std::string text) { controls[id].text = std::move(text); }
  bool Checked(int id) { return controls[id].checked; }
  void SetChecked(int id, bool on) { controls[id].checked = on; }
  // An automatic radio button: turns on `id` and turns off the other radio buttons.
  void ClickRadio(int id);

 protected:
  void EndDialog(int result) {
    ended_ = true;
    result_ = result;
  }

 private:
  bool ended_ = false;
  int result_ = 0;
};

}  // namespace velunor
