#include "core/DialogTemplates.h"

#include "core/ControlIds.h"
#include "core/SessionState.h"

namespace velunor {

namespace {

using K = ControlKind;
constexpr TemplateFont kStepHeading = TemplateFont::StepHeading;

// OptionsLogCheckText cuts this text at its first and last single quote, so it must keep a pair of
// them around the path. Without quotes the second cut would throw std::out_of_range.
constexpr const char* kLogCheckTemplateText = "Write log to 'c:\\updater.log' ";

// The wizard's main window: the side picture with the small picture over it, the heading,
// status line, progress bar and change-list box, the prompt above the port box, "View
// report" and the wizard buttons over the etched line.
constexpr TemplateControl kMainWindowControls[] = {
    {ctl::kSidePicture, K::SunkenPicture, "side-picture", 0, 0, 111, 193},
    {ctl::kSmallPicture, K::Picture, "small-picture", 58, 11, 41, 38},
    {ctl::kHeading, K::Static, "", 122, 7, 195, 37, false, false, TemplateFont::Heading},
    {ctl::kStatusLine, K::Static, "", 122, 47, 195, 21},
    {ctl::kProgressBar, K::ProgressBar, "", 122, 71, 195, 14, true},
    {ctl::kChangeListBox, K::ReadOnlyEdit, "", 121, 69, 195, 98, true},
    {ctl::kPrompt, K::Static, kConverterWarningPrompt, 122, 86, 180, 43},
    {ctl::kPortBox, K::ComboBox, "", 132, 132, 68, 73},
    {ctl::kViewReport, K::Button, "&View report", 122, 174, 50, 14, true},
    {ctl::kBack, K::Button, kBackText, 158, 200, 50, 14, false, true},
    {ctl::kNext, K::DefaultButton, kNextText, 208, 200, 50, 14},
    {ctl::kCancel, K::Button, kCancelText, 266, 200, 50, 14},
    {kNoId, K::EtchedLine, "", 0, 192, 329, 1},
};

constexpr TemplateControl kOptionsControls[] = {
    {kNoId, K::Static, kOptionsVersionLabel, 7, 7, 55, 8},
    {kOptionsVersionId, K::Static, "", 67, 7, 52, 8},
    {kOptionsLogId, K::CheckBox, kLogCheckTemplateText, 7, 18, 107, 10},
    {kOptionsProductionId, K::CheckBox, "Production mode", 7, 28, 69, 10},
    {kOptionsAssignSerialId, K::CheckBox, "Assign serial number to system", 7, 38, 111, 10},
    {kOptionsOverwriteId, K::CheckBox, "Overwrite old settings of device with COD file", 7, 49,
     157, 10},
    {kOptionsRepeatId, K::CheckBox, "Repeat failed exchanges", 7, 60, 100, 10},
    {kOptionsVerifyAfterId, K::CheckBox, "Verify the program after writing", 7, 71, 120, 10},
    {kOptionsSkipIdenticalId, K::CheckBox, "Skip writing when the PLC holds the program", 7, 82,
     160, 10},
    {kNoId, K::Static, "Write attempts (1 to 10):", 7, 96, 90, 8},
    {kOptionsAttemptsId, K::Edit, "", 100, 94, 20, 12},
    {kNoId, K::Static, "Language:", 7, 111, 90, 8},
    {kOptionsLanguageSystemId, K::RadioButton, "System language", 7, 121, 70, 10},
    {kOptionsLanguageEnglishId, K::RadioButton, "English", 80, 121, 44, 10},
    {kOptionsLanguageGermanId, K::RadioButton, "Deutsch", 127, 121, 50, 10},
    {kOptionsOkId, K::DefaultButton, "&OK", 127, 7, 50, 14},
    {kOptionsDownloadId, K::Button, "&Download", 127, 23, 50, 14, true},
};

// The group box first, so that the customer fields lie over it.
constexpr TemplateControl kSerialControls[] = {
    {kCustomerGroupId, K::GroupBox, "Customer information", 27, 90, 280, 82, true},
    {kSerialHeadingId, K::Static, "Serial number", 14, 7, 112, 11, false, false, kStepHeading},
    {kNoId, K::Static, kSerialPromptText, 28, 21, 250, 11},
    {kNoId, K::EtchedLine, "", 1, 35, 329, 1},
    {kNoId, K::Static, kSerialLabelText, 28, 51, 46, 8},
    {kSerialEditId, K::Edit, "", 38, 63, 50, 14},
    {kCustomerLabelId, K::Static, "Customer:", 37, 104, 32, 8, true},
    {kCustomerEditId, K::Edit, "", 48, 114, 239, 14},
    {kCommentLabelId, K::Static, "Comments:", 38, 134, 36, 8, true},
    {kCommentEditId, K::Edit, "", 48, 145, 239, 14, true},
    {kNoId, K::EtchedLine, "", 0, 192, 329, 1},
    {kSerialBackId, K::Button, kBackText, 158, 200, 50, 14, false, true},
    {kSerialNextId, K::DefaultButton, kNextText, 208, 200, 50, 14},
    {kSerialCancelId, K::Button, kCancelText, 266, 200, 50, 14},
};

// The header and instruction as on the other wizard dialogs, the page title above six
// option slots (a radio button and a check box share each place), the description line to
// the right of the options.
constexpr int kSlotX = 40, kSlotTop = 62, kSlotPitch = 16, kSlotWidth = 140, kSlotHeight = 12;

// Places a control in one of the option rows, counted from 0. Slot 2 gives y = 62 + 16 * 2 = 94,
// and slot 5 gives 142, so the last row ends at 154, above the etched line at 192. The text stays
// empty here.
constexpr TemplateControl Slot(int id, ControlKind kind, int slot, bool hidden) {
  return {id, kind, "", kSlotX, kSlotTop + kSlotPitch * slot, kSlotWidth, kSlotHeight, hidden};
}

constexpr TemplateControl kConfigControls[] = {
    {kConfigHeaderId, K::Static, "Parameters Selection", 14, 7, 140, 11, false, false,
     kStepHeading},
    {kNoId, K::Static, kConfigInstructionText, 28, 20, 290, 11},
    {kNoId, K::EtchedLine, "", 0, 35, 329, 1},
    {kConfigPageTitleId, K::Static, "", 28, 44, 200, 11, false, false, kStepHeading},
    Slot(kConfigRadioIds[0], K::RadioButton, 0, false),
    Slot(kConfigRadioIds[1], K::RadioButton, 1, false),
    Slot(kConfigRadioIds[2], K::RadioButton, 2, false),
    Slot(kConfigRadioIds[3], K::RadioButton, 3, false),
    Slot(kConfigRadioIds[4], K::RadioButton, 4, false),
    Slot(kConfigRadioIds[5], K::RadioButton, 5, false),
    Slot(kConfigCheckIds[0], K::CheckBox, 0, true),
    Slot(kConfigCheckIds[1], K::CheckBox, 1, true),
    Slot(kConfigCheckIds[2], K::CheckBox, 2, true),
    Slot(kConfigCheckIds[3], K::CheckBox, 3, true),
    Slot(kConfigCheckIds[4], K::CheckBox, 4, true),
    Slot(kConfigCheckIds[5], K::CheckBox, 5, true),
    {kConfigDescriptionId, K::Static, "", 190, 62, 130, 40},
    {kNoId, K::EtchedLine, "", 0, 192, 329, 1},
    {kConfigBackId, K::Button, kBackText, 158, 200, 50, 14},
    {kConfigNextId, K::DefaultButton, kNextText, 208, 200, 50, 14},
    {kConfigCancelId, K::Button, kCancelText, 266, 200, 50, 14},
};

// The parameter editor; its rows (an edit and a label each) are made at run time.
constexpr TemplateControl kParamControls[] = {
    {kParamHeadingId, K::Static, "Parameters Editing", 14, 7, 104, 11, false, false,
     kStepHeading},
    {kNoId, K::Static, kParamPromptText, 28, 18, 300, 17},
    {kNoId, K::EtchedLine, "", 0, 35, 329, 1},
    {kNoId, K::EtchedLine, "", 0, 192, 329, 1},
    {kParamMoreInfoId, K::Button, "More &Info", 105, 200, 50, 14},
    {kParamBackId, K::Button, kBackText, 158, 200, 50, 14, false, true},
    {kParamNextId, K::DefaultButton, kNextText, 208, 200, 50, 14},
    {kParamCancelId, K::Button, kCancelText, 266, 200, 50, 14},
};

constexpr DialogTemplate kTemplates[] = {
    {ctl::kMainWindowTemplate, kAppTitle, 330, 222, true, kMainWindowControls},
    {kOptionsDialogTemplate, kOptionsCaption, 184, 138, true, kOptionsControls},
    {kSerialDialogTemplate, "Enter serial number", 330, 222, false, kSerialControls},
    {kConfigDialogTemplate, kAppTitle, 330, 222, false, kConfigControls},
    {kParamDialogTemplate, "KVR Parameters", 330, 222, false, kParamControls},
};

constexpr MenuItem kMainWindowMenu[] = {
    {ctl::kAboutCommand, "About"},
    {ctl::kOptionsCommand, kOptionsCaption},   // the item is named after the dialog it opens
    {ctl::kVerifyCommand, "Verify..."},
    {ctl::kRestoreCommand, "Restore..."},
    {ctl::kStationCommand, "Station..."},
};

}  // namespace

// Compares ids one by one, so with a repeated id the first row would win. The result points into
// the constant table, and callers must test it for nullptr before use.
const DialogTemplate* FindDialogTemplate(int templateId) {
  for (const DialogTemplate& layout : kTemplates) {
    if (layout.id == templateId) return &layout;
  }
  return nullptr;
}

const TemplateControl* FindTemplateControl(const DialogTemplate& layout, int controlId) {
  // Several controls of one template can carry kNoId, four in the serial number template alone, so
  // a search for it would return an arbitrary fixed text or line.
  if (controlId == kNoId) return nullptr;
  for (const TemplateControl& control : layout.controls) {
    if (control.id == controlId) return &control;
  }
  return nullptr;
}

std::span<const MenuItem> MainWindowMenuItems() { return kMainWindowMenu; }

// Swaps the path between the quotes and keeps the rest, including the trailing space: for
// "/tmp/u.log" the result is "Write log to '/tmp/u.log' ".
std::string OptionsLogCheckText(std::string_view logPath) {
  const std::string_view text = kLogCheckTemplateText;
  // The quotes are searched in the template text, not in the path, so a path with an apostrophe of
  // its own is inserted unchanged.
  const std::size_t open = text.find('\'');
  const std::size_t close = text.rfind('\'');
  // The first part includes the opening quote (index 13, so 14 characters), and the last part
  // starts at the closing quote (index 28).
  std::string shown(text.substr(0, open + 1));
  shown += logPath;
  shown += text.substr(close);
  return shown;
}

}  // namespace velunor
