// src/app/ParamDialog.h
//
// ParamDialog is the view model of dialog 107, the production parameter editor (the logic
// of ParamDlgProc). Its fixed controls are those of template 107 ("< Back" stays
// disabled); Init adds one row of controls per ParamTable row r, placed in client pixels
// at y = 67 + 20 r:
//   - edit  kParamEditIdBase + r: x 210, y + 2, 60 x 14, the value as "%d", enabled only
//     for rows found in the program (value 0 or more);
//   - label kParamLabelIdBase + r: x 26, y, 180 x 14, the row's name.
// Both use the main window's font. Next reads every edit's text (up to 79 characters) as
// its number and ends the dialog with kParamNextId; Cancel and the close
// box end it with kParamCancelId; "More &Info" shows the ChangeList in a box owned by the
// dialog.
//
// An enabled row whose text is not wholly a number (blanks around it aside; empty
// included) or lies outside -32768..65535 is refused: Next then changes nothing, the dialog
// stays open, the first such edit takes the focus with its text selected, and the hint
// kParamHintId (left of the buttons, hidden until then) shows kParamNumberHint or
// kParamRangeHint.
#pragma once

#include "core/ControlIds.h"
#include "core/DialogModel.h"

namespace velunor {

struct Session;

inline constexpr const char* kMoreInfoCaption = "Another COD file modification";
inline constexpr const char* kParamNumberHint = "Please enter a number.";
inline constexpr const char* kParamRangeHint = "Please enter a number from -32768 to 65535.";

class ParamDialog : public DialogModel {
 public:
  explicit ParamDialog(Session& session) : session_(session) {}

  int TemplateId() const override { return kParamDialogTemplate; }
  void Init() override;
  void Command(int controlId) override;
  void Close() override;

 private:
  void ReadRows();
  // The edit of the first enabled row that holds no number, or kNoId.
  int RefusedEdit();

  Session& session_;
};

}  // namespace velunor
