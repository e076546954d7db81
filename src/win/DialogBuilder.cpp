#include "win/DialogBuilder.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/Catalog.h"

namespace velunor::win {

namespace {

constexpr const char* kDialogFont = "MS Shell Dlg 2";
constexpr WORD kDialogFontPoints = 8;

// Collects the template in 16-bit units, so everything it writes is word-aligned. The order of
// calls is the binary layout: a field left out or swapped shifts all that follow.
class TemplateWriter {
 public:
  void Word(std::uint16_t value) { words_.push_back(value); }
  // The low word goes first, as in little-endian memory: 0x00010002 is stored as 0x0002, 0x0001.
  void Dword(std::uint32_t value) {
    Word(static_cast<std::uint16_t>(value & 0xFFFF));
    Word(static_cast<std::uint16_t>(value >> 16));
  }
  void Short(int value) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
  // A zero-terminated UTF-16 text; the core's texts are Latin-1, which maps one to one.
  void Text(std::string_view text) {
    for (unsigned char c : text) Word(c);
    Word(0);
  }
  // An odd number of words means the offset is not a multiple of four bytes, and one zero word
  // corrects that.
  void AlignDword() {
    if (words_.size() % 2 != 0) Word(0);
  }
  // Moves the buffer out, so this is the last call on a writer.
  std::vector<std::uint16_t> Take() { return std::move(words_); }

 private:
  std::vector<std::uint16_t> words_;
};

}  // namespace

// Gives only what sets the kinds apart; BuildDialogTemplate adds the child, visible and disabled
// styles.
ControlClass ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static: return {"STATIC", SS_LEFT | SS_NOPREFIX};
    case ControlKind::Edit: return {"EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP};
    case ControlKind::Button: return {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP};
    case ControlKind::DefaultButton: return {"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP};
    case ControlKind::RadioButton: return {"BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP};
    case ControlKind::CheckBox: return {"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP};
    case ControlKind::GroupBox: return {"BUTTON", BS_GROUPBOX};
    case ControlKind::EtchedLine: return {"STATIC", SS_ETCHEDHORZ};
    // A picture does not paint over the controls that lie on it (the small picture).
    case ControlKind::Picture: return {"STATIC", SS_BITMAP | SS_REALSIZECONTROL | WS_CLIPSIBLINGS};
    case ControlKind::SunkenPicture:
      return {"STATIC", SS_BITMAP | SS_REALSIZECONTROL | SS_SUNKEN | WS_CLIPSIBLINGS};
    case ControlKind::ProgressBar: return {PROGRESS_CLASSA, PBS_SMOOTH | WS_BORDER};
    case ControlKind::ReadOnlyEdit:
      return {"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP};
    case ControlKind::ComboBox:
      return {"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP};
  }
  return {"STATIC", SS_LEFT};
}

std::string WindowsLines(std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      lines += "\r\n";
      // Skips the LF of an existing CR LF pair, so it stays one line break instead of becoming
      // two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      lines += "\r\n";
    } else {
      lines += c;
    }
  }
  return lines;
}

std::vector<std::uint16_t> BuildDialogTemplate(const DialogTemplate& layout, bool mainWindow,
                                               Language language) {
  DWORD style = DS_SHELLFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  if (mainWindow) style |= WS_MINIMIZEBOX;
  TemplateWriter out;
  out.Word(1);        // dlgVer
  out.Word(0xFFFF);   // signature of DLGTEMPLATEEX
  out.Dword(0);       // helpID
  out.Dword(mainWindow ? WS_EX_APPWINDOW | WS_EX_CONTROLPARENT : WS_EX_CONTROLPARENT);
  out.Dword(style);
  out.Word(static_cast<std::uint16_t>(layout.controls.size()));
  out.Short(0);
  out.Short(0);
  out.Short(layout.width);
  out.Short(layout.height);
  out.Word(0);   // no menu
  out.Word(0);   // the dialog class
  out.Text(velunor::ShownText(language, layout.caption));
  out.Word(kDialogFontPoints);
  out.Word(FW_NORMAL);
  out.Word(0);   // italic, charset
  out.Text(kDialogFont);

  for (const TemplateControl& control : layout.controls) {
    out.AlignDword();
    const ControlClass cls = ClassOf(control.kind);
    DWORD controlStyle = WS_CHILD | cls.style;
    if (!control.hidden) controlStyle |= WS_VISIBLE;
    if (control.disabled) controlStyle |= WS_DISABLED;
    out.Dword(0);   // helpID
    out.Dword(0);   // exStyle
    out.Dword(controlStyle);
    out.Short(control.x);
    out.Short(control.y);
    out.Short(control.width);
    out.Short(control.height);
    out.Dword(static_cast<std::uint32_t>(control.id == kNoId ? -1 : control.id));
    out.Text(cls.className);
    const bool picture = control.kind == ControlKind::Picture ||
                         control.kind == ControlKind::SunkenPicture;
    out.Text(picture ? std::string() : WindowsLines(velunor::ShownText(language, control.text)));
    out.Word(0);   // no creation data
  }
  return out.Take();
}

namespace {

struct Children {
  HWND parent;
  std::vector<HWND> list;
};

// EnumChildWindows also visits deeper descendants, such as the edit field inside a combo box. The
// parent test keeps only the dialog's own controls.
BOOL CALLBACK CollectChild(HWND child, LPARAM into) {
  auto* children = reinterpret_cast<Children*>(into);
  if (GetParent(child) == children->parent) children->list.push_back(child);
  return TRUE;
}

// The button types are numbers in the low style bits, not separate flags, so they are masked and
// compared whole. Push buttons and group boxes share the class but fail this test.
bool IsCheckOrRadio(HWND control) {
  char className[16] = {};
  GetClassNameA(control, className, sizeof(className));
  if (lstrcmpiA(className, "BUTTON") != 0) return false;
  const LONG_PTR type = GetWindowLongPtrA(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON;
}

// Statics used for pictures and etched lines have other type values and are left out.
bool IsTextStatic(HWND control) {
  char className[16] = {};
  GetClassNameA(control, className, sizeof(className));
  if (lstrcmpiA(className, "STATIC") != 0) return false;
  const LONG_PTR type = GetWindowLongPtrA(control, GWL_STYLE) & SS_TYPEMASK;
  return type == SS_LEFT || type == SS_LEFTNOWORDWRAP;
}

// Converts from screen to dialog coordinates, which SetWindowPos expects for a child. The count of
// 2 maps both corners of the rectangle.
RECT PlaceIn(HWND dialog, HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

}  // namespace

void FitOneLineTexts(HWND dialog) {
  Children children{dialog, {}};
  EnumChildWindows(dialog, &CollectChild, reinterpret_cast<LPARAM>(&children));
  for (HWND control : children.list) {
    const bool box = IsCheckOrRadio(control);
    if (!box && !IsTextStatic(control)) continue;
    const int length = GetWindowTextLengthA(control);
    if (length == 0) continue;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    if (text.find('\n') != std::string::npos) continue;

    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.data(), length, &extent);
    SelectObject(dc, old);
    ReleaseDC(control, dc);

    RECT place = PlaceIn(dialog, control);
    const int width = place.right - place.left;
    if (box) {
      // The box and the gap before its text come first.
      extent.cx += GetSystemMetrics(SM_CXMENUCHECK) + metrics.tmAveCharWidth;
      if (extent.cx <= width) continue;
    } else {
      if (place.bottom - place.top >= 2 * metrics.tmHeight || extent.cx <= width) continue;
      const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
      SetWindowLongPtrA(control, GWL_STYLE, (style & ~SS_TYPEMASK) | SS_LEFTNOWORDWRAP);
    }
    SetWindowPos(control, nullptr, 0, 0, extent.cx, place.bottom - place.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // What stands after it on its line (level with it) moves over.
    const int right = place.left + extent.cx;
    for (HWND other : children.list) {
      if (other == control || (GetWindowLongPtrA(other, GWL_STYLE) & WS_VISIBLE) == 0) continue;
      const RECT at = PlaceIn(dialog, other);
      const bool level = at.top < place.bottom && place.top < at.bottom;
      if (level && at.left > place.left && at.left <= right) {
        SetWindowPos(other, nullptr, right + 2, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
    InvalidateRect(dialog, nullptr, TRUE);
  }
  // A control moved over may now lie on the next one: each moves clear of those before it.
  std::vector<HWND> shown;
  for (HWND control : children.list) {
    if ((GetWindowLongPtrA(control, GWL_STYLE) & WS_VISIBLE) != 0) shown.push_back(control);
  }
  std::sort(shown.begin(), shown.end(),
            [dialog](HWND a, HWND b) { return PlaceIn(dialog, a).left < PlaceIn(dialog, b).left; });
  for (std::size_t k = 0; k < shown.size(); ++k) {
    for (std::size_t n = k + 1; n < shown.size(); ++n) {
      const RECT left = PlaceIn(dialog, shown[k]);
      const RECT right = PlaceIn(dialog, shown[n]);
      const bool level = left.top < right.bottom && right.top < left.bottom;
      if (level && left.left < right.left && right.left < left.right) {
        SetWindowPos(shown[n], nullptr, left.right + 2, right.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
  }
}

void FitButtonTexts(HWND window) {
  Children children{window, {}};
  EnumChildWindows(window, &CollectChild, reinterpret_cast<LPARAM>(&children));
  std::map<int, std::vector<std::pair<HWND, RECT>>> rows;   // push buttons by their top edge
  for (HWND control : children.list) {
    char className[16] = {};
    GetClassNameA(control, className, sizeof(className));
    const LONG_PTR type = GetWindowLongPtrA(control, GWL_STYLE) & BS_TYPEMASK;
    if (lstrcmpiA(className, "BUTTON") != 0 || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON)) continue;
    const RECT place = PlaceIn(window, control);
    rows[place.top].emplace_back(control, place);
  }
  RECT client{};
  GetClientRect(window, &client);
  for (auto& [top, row] : rows) {
    std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.second.left < b.second.left; });
    const bool fromRight = row.back().second.right > client.right * 4 / 5;
    int shift = 0;
    const auto fit = [&shift, fromRight](const std::pair<HWND, RECT>& button) {
      wchar_t text[256] = {};
      GetWindowTextW(button.first, text, 256);
      HDC dc = GetDC(button.first);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button.first, WM_GETFONT, 0, 0)));
      RECT needed{0, 0, 0, 0};
      DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_SINGLELINE);
      SelectObject(dc, old);
      ReleaseDC(button.first, dc);
      const RECT& at = button.second;
      const int width = std::max<int>(at.right - at.left, needed.right + 4 * GetSystemMetrics(SM_CXEDGE));
      const int grow = width - (at.right - at.left);
      const int left = fromRight ? at.left - shift - grow : at.left + shift;
      SetWindowPos(button.first, nullptr, left, at.top, width, at.bottom - at.top, SWP_NOZORDER | SWP_NOACTIVATE);
      shift += grow;
    };
    if (fromRight) {
      std::for_each(row.rbegin(), row.rend(), fit);
    } else {
      std::for_each(row.begin(), row.end(), fit);
    }
  }
}

SIZE DialogBaseUnits(HWND dialog) {
  // Four horizontal units make one average character width and eight vertical units one character
  // height, so mapping 4 by 8 yields the base units themselves.
  RECT units{0, 0, 4, 8};
  MapDialogRect(dialog, &units);
  return SIZE{units.right, units.bottom};
}

}  // namespace velunor::win
