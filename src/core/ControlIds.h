// src/core/ControlIds.h
//
// Every control id and template id of the main window (template 102) and the dialogs 104
// to 107, the commands of the main window's menu items, and the results the dialogs end
// with. The core addresses controls through these names, the front ends draw them from the
// templates (core/DialogTemplates.h), and tests name them the same way; no other place
// writes the numbers.
#pragma once

#include <array>

namespace velunor {

// The id of a template control the code never addresses (fixed texts, etched lines).
inline constexpr int kNoId = -1;

namespace ctl {

// Main window (template 102).
inline constexpr int kMainWindowTemplate = 102;
inline constexpr int kNext = 1000;
inline constexpr int kCancel = 2;
inline constexpr int kPortBox = 1004;
inline constexpr int kStatusLine = 1005;
inline constexpr int kProgressBar = 1022;
inline constexpr int kBack = 1057;
inline constexpr int kPrompt = 1060;
inline constexpr int kHeading = 1061;
inline constexpr int kChangeListBox = 1063;
inline constexpr int kViewReport = 1064;
inline constexpr int kSmallPicture = 1073;
inline constexpr int kSidePicture = 1074;
// Commands of the items the main window adds to its system menu.
inline constexpr int kAboutCommand = 1202;
inline constexpr int kOptionsCommand = 1203;
inline constexpr int kVerifyCommand = 1204;   // read the PLC back and compare, writing nothing
inline constexpr int kRestoreCommand = 1205;  // write a saved program back, then verify it
inline constexpr int kStationCommand = 1210;  // the station window: several ports at once

}  // namespace ctl

// The id every dialog's Cancel button has; Esc presses it.
inline constexpr int kDialogCancelId = 2;

// Options (104), modeless.
inline constexpr int kOptionsDialogTemplate = 104;
inline constexpr int kOptionsVersionId = 1024;
inline constexpr int kOptionsLogId = 1025;
inline constexpr int kOptionsProductionId = 1045;
inline constexpr int kOptionsAssignSerialId = 1027;
inline constexpr int kOptionsOverwriteId = 1031;
inline constexpr int kOptionsRepeatId = 1032;
inline constexpr int kOptionsVerifyAfterId = 1033;
inline constexpr int kOptionsSkipIdenticalId = 1034;
inline constexpr int kOptionsAttemptsId = 1035;   // the edit field "Write attempts"
// The language the program speaks from its next start: the system's, English or German.
inline constexpr int kOptionsLanguageSystemId = 1036;
inline constexpr int kOptionsLanguageEnglishId = 1037;
inline constexpr int kOptionsLanguageGermanId = 1038;
inline constexpr int kOptionsOkId = 1023;
inline constexpr int kOptionsDownloadId = 1021;
inline constexpr int kOptionsEndOk = 1;
inline constexpr int kOptionsEndClosed = 2;

// Serial number (105).
inline constexpr int kSerialDialogTemplate = 105;
inline constexpr int kSerialHeadingId = 1062;
inline constexpr int kSerialEditId = 1030;
inline constexpr int kCustomerGroupId = 1070;
inline constexpr int kCustomerLabelId = 1068;
inline constexpr int kCustomerEditId = 1071;
inline constexpr int kCommentLabelId = 1069;
inline constexpr int kCommentEditId = 1031;
inline constexpr int kSerialBackId = 1059;
inline constexpr int kSerialNextId = 1;      // the dialog's OK, also its result
inline constexpr int kSerialCancelId = kDialogCancelId;

// Configuration wizard (106).
inline constexpr int kConfigDialogTemplate = 106;
inline constexpr int kConfigHeaderId = 1062;
inline constexpr int kConfigPageTitleId = 1055;
inline constexpr int kConfigDescriptionId = 1043;
inline constexpr int kConfigBackId = 1034;
inline constexpr int kConfigNextId = 1033;
inline constexpr int kConfigCancelId = kDialogCancelId;
// The six option slots: a radio button and a check box share each place.
inline constexpr std::array<int, 6> kConfigRadioIds = {1045, 1037, 1038, 1039, 1040, 1041};
inline constexpr std::array<int, 6> kConfigCheckIds = {1049, 1047, 1048, 1053, 1050, 1051};
inline constexpr int kConfigEndNext = 1;
inline constexpr int kConfigEndCancel = -1;

// Parameter editor (107); its rows are made at run time.
inline constexpr int kParamDialogTemplate = 107;
inline constexpr int kParamHeadingId = 1062;
inline constexpr int kParamMoreInfoId = 1054;
inline constexpr int kParamBackId = 1059;
inline constexpr int kParamNextId = 1;       // also the result of Next
inline constexpr int kParamCancelId = kDialogCancelId;
inline constexpr int kParamEditIdBase = 2000;    // + row
inline constexpr int kParamLabelIdBase = 2100;   // + row
inline constexpr int kParamHintId = 2200;        // the hint under a refused entry

// The result a dialog ends with when it is cancelled or closed.
constexpr int DialogCancelResult(int templateId) {
  switch (templateId) {
    case kOptionsDialogTemplate: return kOptionsEndClosed;
    case kConfigDialogTemplate: return kConfigEndCancel;
    default: return kDialogCancelId;
  }
}

}  // namespace velunor
