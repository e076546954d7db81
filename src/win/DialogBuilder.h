// src/win/DialogBuilder.h
//
// Turns one of the core's templates (core/DialogTemplates.h) into an in-memory Win32 dialog
// template (DLGTEMPLATEEX), so that Windows itself places every control at the template's
// dialog units in "MS Shell Dlg 2" 8 pt. Pictures, fonts and the texts of run-time controls
// are set after creation (ApplyTemplateExtras). The buffer is what DialogBoxIndirectParamA
// and CreateDialogIndirectParamA take.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "core/Language.h"

namespace velunor::win {

// The window class a control kind is made of, and its styles.
struct ControlClass {
  const char* className;
  DWORD style;
};
ControlClass ClassOf(ControlKind kind);

// The template's texts use a lone CR between lines; Windows' controls want CR LF.
std::string WindowsLines(std::string_view text);

// `mainWindow`: a top-level window with a minimize box and a system menu; otherwise a
// dialog with a close box. The caption and the controls' texts are in `language`.
std::vector<std::uint16_t> BuildDialogTemplate(const DialogTemplate& layout, bool mainWindow,
                                               Language language = Language::English);

// A static text of one line (kept to one line), a check box or a radio button takes the
// width its text needs (the desktop's font may be wider than the one the template was
// measured in); what stands to the right of a widened one on its line moves over so that
// the two stay clear of each other.
void FitOneLineTexts(HWND dialog);

// A push button too narrow for its text (another language's) widens; the buttons of one row
// keep their order and gaps: a row ending in the window's last fifth keeps its right edge,
// another its left edge.
void FitButtonTexts(HWND window);

// The dialog's base units (the average width and height of its font in pixels), as
// MapDialogRect converts with.
SIZE DialogBaseUnits(HWND dialog);

}  // namespace velunor::win
