// src/gui/DialogTemplates.h
//
// The layouts of the dialog templates 104 to 107: caption, size and every control with its
// kind, template text, place and size in dialog units, and its state at creation. The
// controls without an id (id kNoId: fixed texts and etched lines) are drawn from here
// alone; a control with an id takes its text and state from the core's DialogModel once
// the model names it.
#pragma once

#include <vector>

namespace velunor::gui {

inline constexpr int kNoId = -1;

enum class TemplateKind {
  Static, Edit, Button, DefaultButton, RadioButton, CheckBox, GroupBox, EtchedLine,
};

struct TemplateControl {
  int id = kNoId;
  TemplateKind kind = TemplateKind::Static;
  const char* text = "";
  int x = 0, y = 0, width = 0, height = 0;
  bool hidden = false;
  bool disabled = false;
  bool stepHeading = false;
};

struct DialogTemplate {
  int id = 0;
  const char* caption = "";
  int width = 0, height = 0;
  bool modeless = false;
  std::vector<TemplateControl> controls;
};

// The template of that id, or nullptr for an unknown one.
const DialogTemplate* FindDialogTemplate(int templateId);

}  // namespace velunor::gui
