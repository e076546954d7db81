#include "win/WinDesktop.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "core/Catalog.h"
#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "core/MessageBoxAnswers.h"
#include "core/TypedText.h"
#include "platform/win32/WideText.h"
#include "win/DialogBuilder.h"
#include "win/InputGate.h"
#include "win/WindowText.h"

namespace velunor::win {

namespace {

UINT ButtonStyle(MbButtons buttons) {
  switch (buttons) {
    case MbButtons::Ok: return MB_OK;
    case MbButtons::OkCancel: return MB_OKCANCEL;
    case MbButtons::YesNo: return MB_YESNO;
    case MbButtons::YesNoCancel: return MB_YESNOCANCEL;
    case MbButtons::AbortRetryIgnore: return MB_ABORTRETRYIGNORE;
  }
  // Reached by a value that has no case above, such as a button set added to the enumeration
  // later: the box then has OK alone.
  return MB_OK;
}

// Zero adds no bits to the button style, so None and an unlisted value both give a box without an
// icon.
UINT IconStyle(MbIcon icon) {
  switch (icon) {
    case MbIcon::None: return 0;
    case MbIcon::Information: return MB_ICONINFORMATION;
    case MbIcon::Warning: return MB_ICONWARNING;
    case MbIcon::Error: return MB_ICONERROR;
    case MbIcon::Question: return MB_ICONQUESTION;
  }
  return 0;
}

// Replacing byte by byte cannot damage UTF-8, whose multibyte characters hold no byte below 0x80.
std::string WithSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string WithBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace

// Keeps its own copy of the look but only a reference to the gate, which has to outlive this
// object.
WinDesktop::WinDesktop(HWND mainWindow, const DialogLook& look, InputGate& gate)
    : main_(mainWindow), look_(look), gate_(gate) {}

HWND WinDesktop::Owner(MbOwner owner) const {
  switch (owner) {
    case MbOwner::MainWindow: return main_;
    case MbOwner::Dialog: {
      // The modal dialog open at the time is the thread's active window.
      HWND active = GetActiveWindow();
      // The active window may also be a modeless one, so it counts only while RunModalDialog has a
      // dialog open.
      return openDialogs_ > 0 && active != nullptr ? active : main_;
    }
    case MbOwner::None: return nullptr;
  }
  return main_;
}

int WinDesktop::MessageBox(const MessageBoxRequest& request) {
  UINT style = ButtonStyle(request.buttons) | IconStyle(request.icon);
  HWND owner = Owner(request.owner);
  if (owner == nullptr) style |= MB_TASKMODAL;
  // A hidden owner would keep the box out of sight.
  if (owner != nullptr && !IsWindowVisible(owner)) owner = nullptr, style |= MB_TASKMODAL;
  // Enter presses the default button: the first, or the safe one where only an operator may go on.
  const auto buttons = ButtonsOf(request.buttons);
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    if (buttons[k].result == DefaultAnswer(request)) style |= k == 1 ? MB_DEFBUTTON2 : k == 2 ? MB_DEFBUTTON3 : 0;
  }
  const std::wstring text = ShownText(WindowsLines(velunor::ShownText(look_.language, request.text)));
  const std::wstring caption = ShownText(velunor::ShownText(look_.language, request.caption));
  const int answer = ::MessageBoxW(owner, text.c_str(), caption.c_str(), style);
  for (const BoxButton& button : ButtonsOf(request.buttons)) {
    if (button.result == answer) return answer;
  }
  // The box could not be shown: it takes the answer nobody gives.
  return SafeAnswer(request);
}

int WinDesktop::RunModalDialog(DialogModel& dialog) {
  ModelDialogWindow window(dialog, look_, &gate_);
  // Over the main window, or where it was: a hidden window keeps its place.
  RECT place{};
  GetWindowRect(main_, &place);
  // Raised only around RunModal, so that Owner can place a message box asked for meanwhile over
  // the dialog. It is a count rather than a flag because a dialog can open another.
  ++openDialogs_;
  const int result = window.RunModal(IsWindowVisible(main_) ? main_ : nullptr, &place);
  --openDialogs_;
  return result;
}

OpenFileResult WinDesktop::OpenFile(const OpenFileRequest& request) {
  // Wide, so a folder named outside the ANSI code page can be chosen; the path is handed
  // on as UTF-8, as the platform's file calls take it.
  std::wstring filters;
  for (const FileFilter& filter : request.filters) {
    filters += ShownText(velunor::ShownText(look_.language, filter.name));
    filters += L'\0';
    filters += ShownText(filter.pattern);
    filters += L'\0';
  }
  filters += L'\0';
  std::wstring file = WidePath(WithBackslashes(request.initialPath));
  file.resize(std::max<std::size_t>(file.size() + 1, MAX_PATH * 4), L'\0');
  const std::wstring title = ShownText(velunor::ShownText(look_.language, request.title));
  const std::wstring extension = ShownText(request.defaultExtension);
  // Without a previous choice the dialog opens in the folder asked for (a folder that does
  // not exist yet leaves the system's choice).
  const std::wstring folder = WidePath(WithBackslashes(request.initialFolder));

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = IsWindowVisible(main_) ? main_ : nullptr;
  dialog.lpstrFilter = request.filters.empty() ? nullptr : filters.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(request.selectedFilter + 1);
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = request.title.empty() ? nullptr : title.c_str();
  dialog.lpstrDefExt = request.defaultExtension.empty() ? nullptr : extension.c_str();
  dialog.lpstrInitialDir = request.initialPath.empty() && !folder.empty() ? folder.c_str() : nullptr;
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;

  OpenFileResult result;
  if (!GetOpenFileNameW(&dialog)) {
    result.extendedError = CommDlgExtendedError();
    return result;
  }
  result.chosen = true;
  result.path = WithDefaultExtension(WithSlashes(Utf8FromWide(file.c_str())), request.defaultExtension);
  return result;
}

void WinDesktop::SetElementText(int controlId, std::string_view text) {
  if (controlId == ctl::kSidePicture || controlId == ctl::kSmallPicture) return;
  if (HWND element = Element(controlId)) {
    // The port box holds names the operator typed or chose; every other element a text of
    // the system.
    SetShownText(element, WindowsLines(controlId == ctl::kPortBox ? std::string(text)
                                                                  : velunor::ShownText(look_.language, text)));
    FitButtonTexts(main_);
    if (controlId == ctl::kStatusLine) FitStatusLine();
  }
}

void WinDesktop::FitStatusLine() {
  const DialogTemplate& layout = *FindDialogTemplate(ctl::kMainWindowTemplate);
  const auto home = [this, &layout](int id) {
    const TemplateControl* place = FindTemplateControl(layout, id);
    RECT at{place->x, place->y, place->x + place->width, place->y + place->height};
    MapDialogRect(main_, &at);
    return at;
  };
  HWND status = Element(ctl::kStatusLine);
  const RECT place = home(ctl::kStatusLine);
  wchar_t text[2048] = {};
  GetWindowTextW(status, text, 2048);
  HDC dc = GetDC(status);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(status, WM_GETFONT, 0, 0)));
  RECT needed{0, 0, place.right - place.left, 0};
  DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(status, dc);
  const int height = std::max<int>(place.bottom - place.top, needed.bottom);
  SetWindowPos(status, nullptr, place.left, place.top, place.right - place.left, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  const int extra = height - (place.bottom - place.top);
  for (int id : {ctl::kProgressBar, ctl::kChangeListBox}) {
    const RECT at = home(id);
    const int shrink = id == ctl::kChangeListBox ? extra : 0;
    SetWindowPos(Element(id), nullptr, at.left, at.top + extra, at.right - at.left,
                 at.bottom - at.top - shrink, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void WinDesktop::ShowElement(int controlId, bool shown) {
  // SW_SHOWNA shows the control without activating it.
  if (HWND element = Element(controlId)) ShowWindow(element, shown ? SW_SHOWNA : SW_HIDE);
}

// SetCursor also hands the held buttons back through here, so the focus rule for Next applies then
// too.
void WinDesktop::EnableElement(int controlId, bool enabled) {
  HWND element = Element(controlId);
  if (element == nullptr) return;
  if (const auto held = heldButtons_.find(controlId); held != heldButtons_.end()) {
    held->second = enabled;   // applied once the wait cursor goes
    return;
  }
  EnableWindow(element, enabled ? TRUE : FALSE);
  // Disabling Next during an operation moves the keyboard focus on to Cancel; when Next
  // comes back, so does the focus, so that Enter never ends the program unasked.
  if (controlId == ctl::kNext && enabled) {
    HWND focused = GetFocus();
    // The focus moves only when it is of no use where it is: nowhere, on Cancel, on a hidden
    // control or in another top-level window. An operator typing in a visible field of the main
    // window keeps it.
    if (focused == nullptr || focused == Element(ctl::kCancel) || !IsWindowVisible(focused) ||
        GetAncestor(focused, GA_ROOT) != main_) {
      // Unlike SetFocus, this message also moves the default button's mark, which decides what
      // Enter presses.
      SendMessageA(main_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(element), TRUE);
    }
  }
}

// A high end below the low one is raised to it: 10 to 4 becomes 10 to 10.
void WinDesktop::SetProgressRange(int low, int high) {
  SendMessageA(Element(ctl::kProgressBar), PBM_SETRANGE32, static_cast<WPARAM>(low),
               static_cast<LPARAM>(std::max(low, high)));
}

void WinDesktop::SetProgressPosition(int position) {
  HWND bar = Element(ctl::kProgressBar);
  const int low = static_cast<int>(SendMessageA(bar, PBM_GETRANGE, TRUE, 0));
  const int high = static_cast<int>(SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
  // With a range of 0 to 50, position 70 becomes 50. The inner max keeps the bounds in the order
  // std::clamp requires.
  SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(std::clamp(position, low, std::max(low, high))), 0);
}

void WinDesktop::ClearPortList() {
  HWND box = Element(ctl::kPortBox);
  SendMessageA(box, CB_RESETCONTENT, 0, 0);
  SetWindowTextW(box, L"");
}

int WinDesktop::AddPortListItem(std::string_view item) {
  // Wide, as every text: a stored operator "J\xF6rg" is one character for one byte.
  const std::wstring text = ShownText(item);
  // Gives the index of the new item, or a negative value when the box could not add it.
  return static_cast<int>(
      SendMessageW(Element(ctl::kPortBox), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

void WinDesktop::SelectPortListItem(int index) {
  HWND box = Element(ctl::kPortBox);
  const int count = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
  // An index outside the list becomes -1, which clears the selection: of three items, 2 is
  // selected while 3 clears.
  SendMessageA(box, CB_SETCURSEL, index >= 0 && index < count ? static_cast<WPARAM>(index)
                                                              : static_cast<WPARAM>(-1), 0);
}

void WinDesktop::SetPortBoxText(std::string_view text) {
  SetWindowTextW(Element(ctl::kPortBox), ShownText(text).c_str());
}

std::string WinDesktop::PortBoxText() { return WindowText(Element(ctl::kPortBox)); }

std::vector<std::string> WinDesktop::PortListItems() {
  HWND box = Element(ctl::kPortBox);
  std::vector<std::string> items;
  const int count = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
    std::wstring item(static_cast<std::size_t>(std::max(0, length)) + 1, L'\0');
    SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<std::size_t>(std::max(0, length)));
    items.push_back(TextFromUtf8(Utf8FromWide(item)));
  }
  return items;
}

void WinDesktop::SetWindowTitle(std::string_view title) {
  SetShownText(main_, velunor::ShownText(look_.language, title));
}

void WinDesktop::ShowMainWindow(bool shown) { ShowWindow(main_, shown ? SW_SHOWNORMAL : SW_HIDE); }

void WinDesktop::RepaintMainWindow() {
  // RDW_UPDATENOW paints before the call returns, so the picture is current even if the caller
  // goes straight on working. The gate pumps messages whether or not the window is visible.
  if (IsWindowVisible(main_)) RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  gate_.PumpMessages();
}

// While the wait cursor is up (stopping and programming the PLC) Next ("Transfer") and
// Cancel take no press: they are shown disabled, and what the core asks of them meanwhile is
// applied when the cursor goes.
CursorKind WinDesktop::SetCursor(CursorKind cursor) {
  const CursorKind previous = cursor_;
  cursor_ = cursor;
  // Only the change into waiting records the buttons. A second Wait in a row would find them
  // disabled by the first and record that as their due state.
  if (cursor == CursorKind::Wait && previous != CursorKind::Wait) {
    for (const int id : {ctl::kNext, ctl::kCancel}) {
      if (HWND button = Element(id)) {
        heldButtons_[id] = IsWindowEnabled(button) != 0;
        EnableWindow(button, FALSE);
      }
    }
  } else if (cursor != CursorKind::Wait && previous == CursorKind::Wait) {
    // The map must be empty before the loop, because EnableElement would otherwise store each
    // state again instead of applying it.
    const std::map<int, bool> held = std::move(heldButtons_);
    heldButtons_.clear();
    for (const auto& [id, enabled] : held) EnableElement(id, enabled);
  }
  ::SetCursor(LoadCursorA(nullptr, cursor == CursorKind::Wait ? IDC_WAIT : IDC_ARROW));
  // The caller can pass this value back later to restore the cursor it found.
  return previous;
}

void WinDesktop::OpenDocument(const std::string& path) {
  // The "open" verb leaves the choice of program to the one registered for the file's type.
  ShellExecuteW(main_, L"open", WidePath(WithBackslashes(path)).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace velunor::win
