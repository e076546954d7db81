// src/image/ParamEditor.h
//
// The production parameter editor. BuildParamTable finds the editable DM words in the
// image (9 rows, 11 for the model value 4 of the configuration pages) and adds the T48
// preset as the last row, at its fixed place. EditParameters runs dialog 107 on a
// ParamDialog; ApplyParamTable writes the edited values into the image and records every
// found row in the report's parameter table and in the ChangeList.
//
// ParamDialog is the view model of dialog 107 (the logic of ParamDlgProc). Its fixed
// controls are those of the template: heading 1062, "More &Info" 1054, "< Back" 1059
// (always disabled), "&Next >" 1 and "Cancel" 2, plus the template's prompt text and two
// etched lines, which carry no id. Init adds one row of controls per ParamTable row r,
// placed in client pixels at y = 67 + 20 r:
//   - edit  kParamEditIdBase + r  (2000 + r): x 210, y + 2, 60 x 14, the value as "%d",
//     enabled only for rows found in the program (value 0 or more);
//   - label kParamLabelIdBase + r (2100 + r): x 26, y, 180 x 14, the row's name.
// Both use the main window's font. Next reads every edit's text (up to 79 characters) as
// the integer it begins with and ends the dialog with 1; Cancel and the close box end it
// with 2; "More &Info" shows the ChangeList in a box owned by the dialog.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/DialogModel.h"

namespace velunor {

struct Session;

inline constexpr int kParamDialogTemplate = 107;
inline constexpr int kParamHeadingId = 1062;
inline constexpr int kParamMoreInfoId = 1054;
inline constexpr int kParamBackId = 1059;
inline constexpr int kParamNextId = 1;
inline constexpr int kParamCancelId = 2;
inline constexpr int kParamEditIdBase = 2000;
inline constexpr int kParamLabelIdBase = 2100;

inline constexpr const char* kParamDialogCaption = "KVR Parameters";
inline constexpr const char* kParamHeadingText = "Parameters Editing";
inline constexpr const char* kParamPromptText =
    "These values will be written to PLC. Change values and press NEXT to continue "
    "programming?";
inline constexpr const char* kMoreInfoCaption = "Another COD file modification";

void BuildParamTable(Session& session);
// True when the operator confirmed the dialog with Next.
bool EditParameters(Session& session);
void ApplyParamTable(Session& session);

// The integer a typed text begins with: leading blanks skipped, an optional sign, decimal
// digits up to the first other character; 0 without digits; saturated at the int range.
int ParseTypedInteger(std::string_view text);

class ParamDialog : public DialogModel {
 public:
  explicit ParamDialog(Session& session) : session_(session) {}

  int TemplateId() const override { return kParamDialogTemplate; }
  void Init() override;
  void Command(int controlId) override;
  void Close() override;

 private:
  void ReadRows();

  Session& session_;
};

}  // namespace velunor
