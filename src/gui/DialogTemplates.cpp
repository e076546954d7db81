/*
 * Holds four dialog layouts as constant tables and hands them out by template id; nothing is built
 * per call. Rows are filled by position: after the text come x, y, width and height, then the
 * hidden, disabled and step-heading flags, so a trailing "false, true" means shown but disabled.
 * Flags left out keep the struct's default of false. Apart from kNoId, a control id is unique only
 * within its own template: 1031 is a check box in 104 and an edit in 105, so an id must be looked
 * up together with its template.
 */
#include "gui/DialogTemplates.h"

namespace velunor::gui {

namespace {

using K = TemplateKind;

// Options: modeless, beside the wizard.
const DialogTemplate kOptions{
    104, "Options", 184, 76, true,
    {
        {kNoId, K::Static, "Updater version: ", 7, 7, 55, 8},
        {1024, K::Static, "", 67, 7, 52, 8},
        {1025, K::CheckBox, "Write log to 'c:\\updater.log' ", 7, 18, 107, 10},
        {1045, K::CheckBox, "Production mode", 7, 28, 69, 10},
        {1027, K::CheckBox, "Assign serial number to system", 7, 38, 111, 10},
        {1031, K::CheckBox, "Overwrite old settings of device with COD file", 7, 49, 157, 10},
        {1023, K::DefaultButton, "OK", 127, 7, 50, 14},
        {1021, K::Button, "Download", 127, 23, 50, 14, true},
    }};

// The group box spans y 90 to 172, so both edits inside it (114 to 128 and 145 to 159) end above
// its lower edge, and the etched line at 192 parts it from the buttons. "< Back" ends at 158 + 50
// = 208, exactly where "Next >" starts, so the two touch; moving one means moving the other. "<
// Back" is created disabled and stays so until something enables it.
const DialogTemplate kSerialNumber{
    105, "Enter serial number", 330, 222, false,
    {
        {1070, K::GroupBox, "Customer information", 27, 90, 280, 82, true},
        {1062, K::Static, "Serial number", 14, 7, 112, 11, false, false, true},
        {kNoId, K::Static,
         "Please read the machine serial number at the rear side and type it below.", 28, 21,
         250, 11},
        {kNoId, K::EtchedLine, "", 1, 35, 329, 1},
        {kNoId, K::Static, "Serial number:", 28, 51, 46, 8},
        {1030, K::Edit, "", 38, 63, 50, 14},
        {1068, K::Static, "Customer:", 37, 104, 32, 8, true},
        {1071, K::Edit, "", 48, 114, 239, 14},
        {1069, K::Static, "Comments:", 38, 134, 36, 8, true},
        {1031, K::Edit, "", 48, 145, 239, 14, true},
        {kNoId, K::EtchedLine, "", 0, 192, 329, 1},
        {1059, K::Button, "< Back", 158, 200, 50, 14, false, true},
        {1, K::DefaultButton, "Next >", 208, 200, 50, 14},
        {2, K::Button, "Cancel", 266, 200, 50, 14},
    }};

// The configuration wizard: the header and instruction as on the other wizard dialogs, the
// page title above six option slots (a radio button and a check box share each place), the
// description line to the right of the options.
const DialogTemplate kConfiguration{
    106, "Velunor Downloader", 330, 222, false,
    {
        {1062, K::Static, "Parameters Selection", 14, 7, 140, 11, false, false, true},
        {kNoId, K::Static, "Please select option from the list bellow and click Next button.",
         28, 20, 290, 11},
        {kNoId, K::EtchedLine, "", 0, 35, 329, 1},
        {1055, K::Static, "", 28, 44, 200, 11, false, false, true},
        {1045, K::RadioButton, "", 40, 62, 140, 12},
        {1037, K::RadioButton, "", 40, 78, 140, 12},
        {1038, K::RadioButton, "", 40, 94, 140, 12},
        {1039, K::RadioButton, "", 40, 110, 140, 12},
        {1040, K::RadioButton, "", 40, 126, 140, 12},
        {1041, K::RadioButton, "", 40, 142, 140, 12},
        {1049, K::CheckBox, "", 40, 62, 140, 12, true},
        {1047, K::CheckBox, "", 40, 78, 140, 12, true},
        {1048, K::CheckBox, "", 40, 94, 140, 12, true},
        {1053, K::CheckBox, "", 40, 110, 140, 12, true},
        {1050, K::CheckBox, "", 40, 126, 140, 12, true},
        {1051, K::CheckBox, "", 40, 142, 140, 12, true},
        {1043, K::Static, "", 190, 62, 130, 40},
        {kNoId, K::EtchedLine, "", 0, 192, 329, 1},
        {1034, K::Button, "< &Back", 158, 200, 50, 14},
        {1033, K::DefaultButton, "&Next >", 208, 200, 50, 14},
        {2, K::Button, "Cancel", 266, 200, 50, 14},
    }};

// The parameter editor; its rows (an edit and a label each) are made at run time.
const DialogTemplate kParameters{
    107, "KVR Parameters", 330, 222, false,
    {
        {1062, K::Static, "Parameters Editing", 14, 7, 104, 11, false, false, true},
        {kNoId, K::Static,
         "These values will be written to PLC. Change values and press NEXT to continue "
         "programming?",
         28, 18, 300, 17},
        {kNoId, K::EtchedLine, "", 0, 35, 329, 1},
        {kNoId, K::EtchedLine, "", 0, 192, 329, 1},
        {1054, K::Button, "More &Info", 105, 200, 50, 14},
        {1059, K::Button, "< Back", 158, 200, 50, 14, false, true},
        {1, K::DefaultButton, "&Next >", 208, 200, 50, 14},
        {2, K::Button, "Cancel", 266, 200, 50, 14},
    }};

}  // namespace

// The pointer refers to a constant of this file that lives until the program ends, so the caller
// keeps it freely and must not delete it. The tables hold vectors filled during start-up, so a
// static initialiser in another source file cannot rely on them yet.
const DialogTemplate* FindDialogTemplate(int templateId) {
  // The switch alone decides which ids are found; the id inside a table is not consulted, so a new
  // template needs a case here and the same number in its table.
  switch (templateId) {
    case 104: return &kOptions;
    case 105: return &kSerialNumber;
    case 106: return &kConfiguration;
    case 107: return &kParameters;
    default: return nullptr;
  }
}

}  // namespace velunor::gui
