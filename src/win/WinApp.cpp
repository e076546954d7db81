#include "win/WinApp.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "app/OptionsDialog.h"
#include "app/Restore.h"
#include "app/Verify.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "app/WizardPress.h"
#include "core/Catalog.h"
#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "core/Session.h"
#include "core/Version.h"
#include "platform/win32/WideText.h"
#include "win/Artwork.h"
#include "win/DialogBuilder.h"
#include "win/WindowText.h"
#include "win/WinDesktop.h"

namespace velunor::win {

namespace {

// An Options window that has ended asks the main window to free it (lParam: the window).
constexpr UINT kOptionsEnded = WM_APP + 1;
// For the heading font: its cell height for the templates' font, 13 pixels high.
constexpr int kHeadingCellHeight = 22;
constexpr int kTemplateFontHeight = 13;

// The menu button stands in for the system menu, as on the other desktop: bottom left,
// where the buttons leave room (dialog units of the main window's template).
constexpr int kMenuButtonId = 1290;
// Left, top, right and bottom, so the button is 40 units wide and 14 high; Dress maps it to
// pixels.
constexpr RECT kMenuButtonPlace{7, 200, 47, 214};

// A menu item as Windows shows it: its first letter is its accelerator, and an item that
// opens a window says so with "...".
std::wstring MenuText(const MenuItem& item, Language language) {
  std::string text = "&" + velunor::ShownText(language, item.text);
  if (!text.ends_with("...")) text += "...";
  return ShownText(text);
}

// Help opens the manual, the HTML page the package puts beside the program.
constexpr int kHelpCommand = 1211;
constexpr const char* kManualFileName = "manual.html";

void AppendMainMenuItems(HMENU menu, Language language) {
  for (const MenuItem& item : MainWindowMenuItems()) {
    AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.command), MenuText(item, language).c_str());
  }
  AppendMenuW(menu, MF_STRING, kHelpCommand, ShownText(velunor::ShownText(language, "&Help")).c_str());
}

// A bold copy of the dialog's font with everything else unchanged. The caller owns the handle and
// has to delete it.
HFONT StepHeadingFont(HFONT dialogFont) {
  LOGFONTA font{};
  GetObjectA(dialogFont, sizeof(font), &font);
  font.lfWeight = FW_BOLD;
  return CreateFontIndirectA(&font);
}

}  // namespace

std::string AboutText() {
  return std::string(kAppTitle) + "\r\nVersion: " + GetVersionString() + "\r\n" + kAboutMakerLine;
}

std::string AboutCaption() { return std::string("About ") + kAppTitle; }

WinApp::WinApp(Session& session, InputGate& gate) : session_(session), gate_(gate) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  look_.language = LanguageOf(session.state.options);
  const std::vector<std::uint16_t> layout =
      BuildDialogTemplate(*FindDialogTemplate(ctl::kMainWindowTemplate), true, look_.language);
  CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                             reinterpret_cast<LPCDLGTEMPLATEW>(layout.data()), nullptr, &MainProc,
                             reinterpret_cast<LPARAM>(this));
  Dress();
  FitButtonTexts(main_);
  look_.stepHeading = stepHeadingFont_;
  look_.waitCursor = [this] { return desktop_ && desktop_->WaitCursorShown(); };
  desktop_ = std::make_unique<WinDesktop>(main_, look_, gate_);
  session_.AttachDesktop(*desktop_);
  gate_.Guard(main_);
}

WinApp::~WinApp() {
  station_.reset();   // its units stopped and waited for
  optionsWindows_.clear();
  session_.DetachDesktop();
  if (main_ != nullptr) DestroyWindow(main_);
  for (HBITMAP picture : pictures_) DeleteObject(picture);
  if (headingFont_) DeleteObject(headingFont_);
  if (stepHeadingFont_) DeleteObject(stepHeadingFont_);
}

// The pictures at the pixel size of their places, the heading font, the system menu's items.
void WinApp::Dress() {
  const DialogTemplate& layout = *FindDialogTemplate(ctl::kMainWindowTemplate);
  const SIZE base = DialogBaseUnits(main_);
  HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(main_, WM_GETFONT, 0, 0));
  stepHeadingFont_ = StepHeadingFont(dialogFont);
  headingFont_ = CreateFontA(kHeadingCellHeight * base.cy / kTemplateFontHeight, 0, 0, 0, FW_NORMAL,
                             FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN,
                             "Times New Roman");
  for (const TemplateControl& control : layout.controls) {
    HWND element = control.id == kNoId ? nullptr : GetDlgItem(main_, control.id);
    if (element == nullptr) continue;
    if (control.kind == ControlKind::Picture || control.kind == ControlKind::SunkenPicture) {
      RECT place{control.x, control.y, control.x + control.width, control.y + control.height};
      MapDialogRect(main_, &place);
      const int frame = control.kind == ControlKind::SunkenPicture ? 2 : 0;
      HBITMAP picture = MakePicture(control.text, place.right - place.left - 2 * frame,
                                    place.bottom - place.top - 2 * frame);
      pictures_.push_back(picture);
      SendMessageA(element, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
      SetWindowPos(element, nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (control.font == TemplateFont::Heading) {
      SendMessageA(element, WM_SETFONT, reinterpret_cast<WPARAM>(headingFont_), FALSE);
    } else if (control.font == TemplateFont::StepHeading) {
      SendMessageA(element, WM_SETFONT, reinterpret_cast<WPARAM>(stepHeadingFont_), FALSE);
    }
  }
  // The small picture lies over the side picture: drawn after it.
  if (HWND small = GetDlgItem(main_, ctl::kSmallPicture)) {
    SetWindowPos(small, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // The progress bar starts at 0 of 100, as the template's control does.
  SendMessageA(GetDlgItem(main_, ctl::kProgressBar), PBM_SETRANGE32, 0, 100);

  // The program icon (resource 1) in the title bar and the task bar.
  const HINSTANCE self = GetModuleHandleW(nullptr);
  const auto icon = [self](int size) {
    return reinterpret_cast<LPARAM>(LoadImageW(self, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_SHARED));
  };
  SendMessageW(main_, WM_SETICON, ICON_BIG, icon(GetSystemMetrics(SM_CXICON)));
  SendMessageW(main_, WM_SETICON, ICON_SMALL, icon(GetSystemMetrics(SM_CXSMICON)));

  HMENU system = GetSystemMenu(main_, FALSE);
  AppendMenuA(system, MF_SEPARATOR, 0, nullptr);
  AppendMainMenuItems(system, look_.language);

  RECT place = kMenuButtonPlace;
  MapDialogRect(main_, &place);
  HWND button = CreateWindowExW(0, L"BUTTON", L"&Menu", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                place.left, place.top, place.right - place.left, place.bottom - place.top,
                                main_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMenuButtonId)),
                                GetModuleHandleW(nullptr), nullptr);
  SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), FALSE);
}

void WinApp::Start() {
  InitMainWindow(session_);
  RECT frame{};
  GetWindowRect(main_, &frame);
  // The work area leaves out the task bar and need not start at 0, hence the added left and top.
  // In an area 1920 wide from 0, a window 500 wide starts at 710.
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  SetWindowPos(main_, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(main_, SW_SHOWNORMAL);
  SetForegroundWindow(main_);
  // Dialogs move the focus with WM_NEXTDLGCTL rather than SetFocus, so that the default button's
  // border stays right.
  SendMessageA(main_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(main_, ctl::kPortBox)), TRUE);
}

// GetMessageW gives 0 for WM_QUIT, whose wParam becomes the exit code, and -1 for an error, which
// ends the loop with 1. Dispatch looks up each message's top-level window, so this one loop also
// serves Tab, Enter and Esc in the Options windows.
int WinApp::Run() {
  MSG message{};
  BOOL got = 0;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) gate_.Dispatch(message);
  return got == 0 ? static_cast<int>(message.wParam) : 1;
}

void WinApp::PressNext() { PressWizardButton(session_, gate_, WizardButton::Next); }

void WinApp::PressBack() { PressWizardButton(session_, gate_, WizardButton::Back); }

// The About box shows the program's icon (resource 1) where other boxes show theirs.
void WinApp::ShowAbout() {
  const std::wstring text = ShownText(AboutText());
  const std::wstring caption = ShownText(AboutCaption());
  MSGBOXPARAMSW box{};
  box.cbSize = sizeof box;
  box.hwndOwner = main_;
  box.hInstance = GetModuleHandleW(nullptr);
  box.lpszText = text.c_str();
  box.lpszCaption = caption.c_str();
  box.dwStyle = MB_OK | MB_USERICON;
  box.lpszIcon = MAKEINTRESOURCEW(1);
  MessageBoxIndirectW(&box);
}

void WinApp::OpenOptions() {
  auto options = std::make_unique<ModelDialogWindow>(std::make_unique<OptionsDialog>(session_),
                                                     look_, &gate_);
  ModelDialogWindow* window = options.get();
  // The callback runs inside the Options window's own method. Freeing the object there would pull
  // it away from under running code, so it only posts a message and Handle frees it later.
  HWND shown = window->OpenModeless(main_, [this, window] {
    PostMessageA(main_, kOptionsEnded, 0, reinterpret_cast<LPARAM>(window));
  });
  // The model ended before the window could show; `options` still owns the object and frees it on
  // return.
  if (shown == nullptr) return;
  gate_.Guard(shown);
  // Moving the unique_ptr leaves the object at its address, so the pointer held by the callback
  // stays valid.
  optionsWindows_.push_back(std::move(options));
}

void WinApp::Close() {
  // A close request during an operation is dropped, not remembered; the user has to close again
  // afterwards.
  if (gate_.Busy()) return;
  PostQuitMessage(0);
}

void WinApp::ShowContextMenu(POINT at) {
  HMENU menu = CreatePopupMenu();
  AppendMainMenuItems(menu, look_.language);
  if (at.x == -1 && at.y == -1) {   // from the keyboard: at the window's corner
    RECT frame{};
    GetWindowRect(main_, &frame);
    at = POINT{frame.left + 8, frame.top + 8};
  }
  const int command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, main_,
                                     nullptr);
  DestroyMenu(menu);
  if (command == ctl::kAboutCommand) ShowAbout();
  if (command == ctl::kOptionsCommand) OpenOptions();
  if (command == ctl::kVerifyCommand) Verify();
  if (command == ctl::kRestoreCommand) Restore();
  if (command == ctl::kStationCommand) OpenStation();
  if (command == kHelpCommand) ShowManual();
}

void WinApp::ShowManual() {
  const std::string& program = session_.platform.programPath;
  const std::size_t slash = program.rfind('/');
  const std::string manual = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) +
                             kManualFileName;
  const DWORD attributes = GetFileAttributesW(WidePath(manual).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    const std::wstring text = ShownText("The manual is not beside the program: " + manual);
    MessageBoxW(main_, text.c_str(), ShownText(kAppTitle).c_str(), MB_OK | MB_ICONINFORMATION);
    return;
  }
  ShellExecuteW(main_, L"open", ShownText(manual).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void WinApp::OpenStation() {
  if (station_ && station_->Open()) {
    station_->Raise();
    return;
  }
  station_.reset();
  station_ = std::make_unique<StationWindow>(FormFromRun(session_), StationSetup{}, LanguageOf(session_.state.options));
  station_->PlaceBeside(main_);
}

// Both menus come through here, so neither calls VerifyFromMenu directly; it is handed to
// RunWhenIdle with the gate.
void WinApp::Verify() {
  RunWhenIdle(gate_, [this] { VerifyFromMenu(session_); });
}

void WinApp::Restore() {
  RunWhenIdle(gate_, [this] { RestoreFromMenu(session_); });
}

INT_PTR CALLBACK WinApp::MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<WinApp*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, lParam);
    self->main_ = window;
    // FALSE keeps Windows from choosing the first focus; Start places it once the window is shown.
    return FALSE;
  }
  auto* self = reinterpret_cast<WinApp*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return FALSE;
  return self->Handle(message, wParam, lParam);
}

INT_PTR WinApp::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      const int id = LOWORD(wParam);
      HWND button = GetDlgItem(main_, id);
      if (button != nullptr && (!IsWindowVisible(button) || !IsWindowEnabled(button))) return TRUE;
      if (id == ctl::kNext) PressNext();
      if (id == ctl::kBack) PressBack();
      if (id == ctl::kViewReport) ViewReport(session_);
      if (id == ctl::kCancel) Close();
      if (id == kMenuButtonId && button != nullptr) {   // the menu opens under its button
        RECT below{};
        GetWindowRect(button, &below);
        ShowContextMenu(POINT{below.left, below.bottom});
      }
      return TRUE;
    }
    case WM_SYSCOMMAND:
      if (wParam == ctl::kAboutCommand) {
        ShowAbout();
        return TRUE;
      }
      if (wParam == ctl::kOptionsCommand) {
        OpenOptions();
        return TRUE;
      }
      if (wParam == ctl::kVerifyCommand) {
        Verify();
        return TRUE;
      }
      if (wParam == ctl::kRestoreCommand) {
        Restore();
        return TRUE;
      }
      if (wParam == ctl::kStationCommand) {
        OpenStation();
        return TRUE;
      }
      if (wParam == kHelpCommand) {
        ShowManual();
        return TRUE;
      }
      return FALSE;
    case WM_CONTEXTMENU:
      ShowContextMenu(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return TRUE;
    case WM_CLOSE:
      Close();
      return TRUE;
    case WM_ACTIVATE:
      // Gaining or losing activation puts the keyboard focus on the port box.
      if (HWND box = GetDlgItem(main_, ctl::kPortBox); box && IsWindowVisible(box)) {
        if (LOWORD(wParam) != WA_INACTIVE) PostMessageA(main_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
      }
      return FALSE;
    case WM_SETCURSOR:
      if (desktop_ && desktop_->WaitCursorShown()) {
        ::SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        SetWindowLongPtrA(main_, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    case kOptionsEnded: {
      auto* ended = reinterpret_cast<ModelDialogWindow*>(lParam);
      gate_.Unguard(ended->window());
      optionsWindows_.erase(std::remove_if(optionsWindows_.begin(), optionsWindows_.end(),
                                           [ended](const auto& w) { return w.get() == ended; }),
                            optionsWindows_.end());
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace velunor::win
