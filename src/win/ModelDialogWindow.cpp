#include "win/ModelDialogWindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Catalog.h"
#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "platform/win32/WideText.h"
#include "win/DialogBuilder.h"
#include "win/InputGate.h"
#include "win/WindowText.h"

namespace velunor::win {

namespace {

// The templates' own font, which the pixel places of run-time controls were given for.
constexpr int kTemplateBaseWidth = 6;
constexpr int kTemplateBaseHeight = 13;

// An empty dialog for ids that have no template, so TemplateFor can return a reference in every
// case. Loops over its controls simply do nothing.
constexpr DialogTemplate kNoTemplate{0, "", 330, 222, false, {}};

const DialogTemplate& TemplateFor(int templateId) {
  const DialogTemplate* found = FindDialogTemplate(templateId);
  return found ? *found : kNoTemplate;
}

// The core's texts have a lone CR between lines; an edit field gives back CR LF.
std::string CoreLines(const std::string& text) {
  // Only a CR directly followed by LF is folded: "a\r\nb" becomes "a\rb". A lone CR, a lone LF and
  // a CR at the very end are copied as they are.
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines += '\r';
      ++i;
    } else {
      lines += text[i];
    }
  }
  return lines;
}

// Decides which clicks reach Press. Clicks on check boxes and radio buttons do not; WriteBack
// reads their state later.
bool IsButton(ControlKind kind) {
  return kind == ControlKind::Button || kind == ControlKind::DefaultButton;
}

}  // namespace

// The model stays the caller's and is held by reference, so it has to outlive this window.
ModelDialogWindow::ModelDialogWindow(DialogModel& model, const DialogLook& look, InputGate* gate)
    : DrawnDialog(model, gate), model_(model), look_(look) {}

// The base class is initialised first, while `model` still holds the pointer; only then is it
// moved into ownedModel_. The reference model_ binds to the owned object, which works because
// ownedModel_ is declared before model_ in the class.
ModelDialogWindow::ModelDialogWindow(std::unique_ptr<DialogModel> model, const DialogLook& look,
                                     InputGate* gate)
    : DrawnDialog(*model, gate), ownedModel_(std::move(model)), model_(*ownedModel_), look_(look) {}

namespace {

// The height of a line of text in `font`, in pixels.
int LineHeight(HWND window, HFONT font) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

}  // namespace

ModelDialogWindow::~ModelDialogWindow() {
  // A modal window is already gone when RunModal returns. For a modeless one the user data is
  // cleared first, so the messages DestroyWindow sends find no object in DialogProc and never
  // reach this half-destroyed one.
  if (modeless_ && window_ != nullptr) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

int ModelDialogWindow::RunModal(HWND owner, const RECT* over) {
  if (over != nullptr) over_ = *over;
  const std::vector<std::uint16_t> layout =
      BuildDialogTemplate(TemplateFor(model_.TemplateId()), false, look_.language);
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                          reinterpret_cast<LPCDLGTEMPLATEW>(layout.data()), owner, &DialogProc,
                          reinterpret_cast<LPARAM>(this));
  window_ = nullptr;
  return model_.Result();
}

HWND ModelDialogWindow::OpenModeless(HWND owner, std::function<void()> ended) {
  modeless_ = true;
  ended_ = std::move(ended);
  // Centred over its owner, as the modal dialogs are (the system would place it at the
  // owner's top left corner).
  RECT ownerFrame{};
  if (owner != nullptr && IsWindowVisible(owner) && GetWindowRect(owner, &ownerFrame)) over_ = ownerFrame;
  const std::vector<std::uint16_t> layout =
      BuildDialogTemplate(TemplateFor(model_.TemplateId()), false, look_.language);
  CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                             reinterpret_cast<LPCDLGTEMPLATEW>(layout.data()), owner, &DialogProc,
                             reinterpret_cast<LPARAM>(this));
  if (window_ == nullptr) return nullptr;
  if (model_.Ended()) {
    DestroyWindow(window_);
    window_ = nullptr;
    return nullptr;
  }
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  return window_;
}

INT_PTR CALLBACK ModelDialogWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<ModelDialogWindow*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, lParam);
    // Stored here because the creating call has not returned yet, while Created and the methods it
    // calls need the handle.
    self->window_ = window;
    self->Created();
    return FALSE;   // the focus is placed by Created
  }
  auto* self = reinterpret_cast<ModelDialogWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Windows sends some messages before WM_INITDIALOG, when the user data is still 0; they get the
  // default handling.
  if (self == nullptr) return FALSE;
  return self->Handle(message, wParam, lParam);
}

void ModelDialogWindow::Created() {
  const DialogTemplate& layout = TemplateFor(model_.TemplateId());
  for (const TemplateControl& control : layout.controls) {
    if (control.id == kNoId) continue;
    kinds_[control.id] = control.kind;
    if (control.font == TemplateFont::StepHeading && look_.stepHeading) {
      SendMessageA(Control(control.id), WM_SETFONT, reinterpret_cast<WPARAM>(look_.stepHeading), FALSE);
    }
  }
  FitOneLineTexts(window_);
  FitButtonTexts(window_);
  // The program's icon (resource 1) in the caption, as the main window has it.
  const HINSTANCE self = GetModuleHandleW(nullptr);
  for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
    const int size = GetSystemMetrics(metric);
    SendMessageW(window_, WM_SETICON, which,
                 reinterpret_cast<LPARAM>(LoadImageW(self, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_SHARED)));
  }
  if (over_) {
    RECT frame{};
    GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, over_->left + (over_->right - over_->left - width) / 2,
                 over_->top + (over_->bottom - over_->top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  model_.Init();
  if (!model_.Ended()) model_.Activate();
  Refresh();
  if (!modeless_ && model_.Ended()) {
    FinishIfEnded();
    return;
  }
  // The first control that takes the keyboard focus has it, as a dialog's first tab stop.
  if (HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) SetFocus(first);
}

INT_PTR ModelDialogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (code != BN_CLICKED) return FALSE;
      const auto kind = kinds_.find(id);
      // Esc sends the cancel id even if the dialog has no such button, so that id passes without
      // an entry in kinds_ and without a window. If the button does exist, it must be visible and
      // enabled, as for any other press.
      if (id == kDialogCancelId || (kind != kinds_.end() && IsButton(kind->second))) {
        HWND button = Control(id);
        if (button == nullptr || (IsWindowVisible(button) && IsWindowEnabled(button))) Press(id);
      }
      return TRUE;
    }
    case WM_CLOSE:
      if (Finishing()) return TRUE;
      // The model must see the latest input before it closes. FinishIfEnded stays last, since
      // ending a modeless window may destroy this object.
      WriteBack();
      model_.Close();
      Refresh();
      FinishIfEnded();
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !Finishing() && window_ != nullptr) {
        // Activate may run many times, on each return to the window. Without the write-back first,
        // Refresh would replace half-typed text with the model's older text.
        WriteBack();
        model_.Activate();
        Refresh();
      }
      return FALSE;
    case WM_SETCURSOR:
      if (look_.waitCursor && look_.waitCursor()) {
        ::SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        // A dialog procedure hands its real result over through DWLP_MSGRESULT. TRUE there stops
        // Windows from putting the normal cursor back.
        SetWindowLongPtrA(window_, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    default:
      (void)lParam;
      return FALSE;
  }
}

void ModelDialogWindow::Refresh() {
  if (window_ == nullptr) return;   // a press whose window has gone meanwhile
  const SIZE base = DialogBaseUnits(window_);
  HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(window_, WM_GETFONT, 0, 0));
  // Controls the model made at run time appear at their pixel places.
  for (auto& [id, state] : model_.controls) {
    if (kinds_.count(id) || !state.pixelRect) continue;
    const PixelRect& r = *state.pixelRect;
    const ControlClass cls = ClassOf(state.kind);
    int top = r.y * base.cy / kTemplateBaseHeight;
    int height = r.height * base.cy / kTemplateBaseHeight;
    if (state.kind == ControlKind::Edit) {
      // An edit shows its digits whole: its sunken edge and a line of the dialog's font fit,
      // grown about its middle where the place is lower than that.
      const int needed = LineHeight(window_, dialogFont) + 2 * GetSystemMetrics(SM_CYEDGE) + 2;
      if (needed > height) {
        top -= (needed - height) / 2;
        height = needed;
      }
    }
    HWND control = CreateWindowExW(
        state.kind == ControlKind::Edit ? WS_EX_CLIENTEDGE : 0, WideFromLatin1(cls.className).c_str(), L"",
        WS_CHILD | (cls.style & ~WS_BORDER), r.x * base.cx / kTemplateBaseWidth, top,
        r.width * base.cx / kTemplateBaseWidth, height, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), FALSE);
    kinds_[id] = state.kind;
    // Tab order as the rows were made: after the controls before them.
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  if (!model_.caption.empty()) {
    SetShownText(window_, velunor::ShownText(look_.language, model_.caption));
  }
  for (const auto& [id, kind] : kinds_) {
    const auto found = model_.controls.find(id);
    if (found == model_.controls.end()) continue;
    const ControlState& state = found->second;
    HWND control = Control(id);
    if (control == nullptr) continue;
    // An edit field holds what the operator typed; every other control a text of the system.
    std::string text = WindowsLines(kind == ControlKind::Edit ? state.text
                                                              : velunor::ShownText(look_.language, state.text));
    // The log path is shown as Windows writes paths.
    if (id == kOptionsLogId) std::replace(text.begin(), text.end(), '/', '\\');
    SetShownText(control, text);
    EnableWindow(control, state.enabled ? TRUE : FALSE);
    if (kind == ControlKind::RadioButton || kind == ControlKind::CheckBox) {
      SendMessageA(control, BM_SETCHECK, state.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    if (state.stepHeadingFont && look_.stepHeading) {
      SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(look_.stepHeading), TRUE);
    }
    // Its own visibility: the dialog itself is not shown yet while it is laid out.
    const bool shown = (GetWindowLongPtrA(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != state.visible) ShowWindow(control, state.visible ? SW_SHOWNA : SW_HIDE);
  }

  // A refused parameter entry: its field takes the focus with the text selected.
  if (model_.TemplateId() == kParamDialogTemplate && model_.focusControl != kNoId) {
    if (HWND edit = Control(model_.focusControl)) {
      SetFocus(edit);
      SendMessageA(edit, EM_SETSEL, 0, -1);
    }
    model_.focusControl = kNoId;
  }
  if (model_.TemplateId() == kOptionsDialogTemplate) FitOptionsLogBox();
}

// The Options dialog's log check box names the real log path: the dialog grows so that the
// whole text shows, and the button column moves right with the dialog's edge.
void ModelDialogWindow::FitOptionsLogBox() {
  const DialogTemplate& layout = TemplateFor(kOptionsDialogTemplate);
  const TemplateControl* ok = FindTemplateControl(layout, kOptionsOkId);
  HWND logBox = Control(kOptionsLogId);
  if (ok == nullptr || logBox == nullptr) return;
  RECT place{ok->x, ok->y, ok->x + 4, layout.height};
  MapDialogRect(window_, &place);
  const int buttonColumn = place.left;
  RECT gapUnits{0, 0, 4, 0};
  MapDialogRect(window_, &gapUnits);

  const std::string text = WindowText(logBox);
  HDC dc = GetDC(logBox);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(logBox, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(logBox, dc);
  const int boxWidth = extent.cx + GetSystemMetrics(SM_CXMENUCHECK) + 6;

  RECT box{};
  GetWindowRect(logBox, &box);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&box), 2);
  int shift = std::max(0, static_cast<int>(box.left + boxWidth + gapUnits.right) - buttonColumn);
  SetWindowPos(logBox, nullptr, 0, 0, std::max(static_cast<int>(box.right - box.left), boxWidth),
               box.bottom - box.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Any other text level with a button (the version, another language's longer texts)
  // must end before the button column too.
  RECT buttons{buttonColumn, 0, buttonColumn, 0};
  for (int id : {kOptionsOkId, kOptionsDownloadId}) {
    const TemplateControl* button = FindTemplateControl(layout, id);
    if (button == nullptr) continue;
    RECT at{button->x, button->y, button->x + button->width, button->y + button->height};
    MapDialogRect(window_, &at);
    buttons.top = id == kOptionsOkId ? at.top : buttons.top;
    buttons.bottom = std::max(buttons.bottom, at.bottom);
  }
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    if (id == kOptionsOkId || id == kOptionsDownloadId || (GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE) == 0) {
      continue;
    }
    RECT at{};
    GetWindowRect(child, &at);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&at), 2);
    const bool level = at.top < buttons.bottom && buttons.top < at.bottom;
    if (level && at.left < buttonColumn) {
      shift = std::max(shift, static_cast<int>(at.right + gapUnits.right) - buttonColumn);
    }
  }
  for (int id : {kOptionsOkId, kOptionsDownloadId}) {
    const TemplateControl* button = FindTemplateControl(layout, id);
    HWND control = Control(id);
    if (button == nullptr || control == nullptr) continue;
    RECT at{button->x, button->y, button->x, button->y};
    MapDialogRect(window_, &at);
    SetWindowPos(control, nullptr, at.left + shift, at.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT client{0, 0, layout.width, layout.height};
  MapDialogRect(window_, &client);
  client.right += shift;
  AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongPtrA(window_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(window_, GWL_EXSTYLE)));
  SetWindowPos(window_, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ModelDialogWindow::WriteBack() {
  for (const auto& [id, kind] : kinds_) {
    if (kind != ControlKind::Edit && kind != ControlKind::RadioButton &&
        kind != ControlKind::CheckBox) {
      continue;
    }
    HWND control = Control(id);
    if (control == nullptr) continue;
    // Asked before Control(id) supplies an entry. For a control new to the model, kind,
    // visibility, enabled state and text are copied from the window; otherwise the next Refresh
    // would apply an unfilled state to it.
    const bool known = model_.controls.count(id) != 0;
    ControlState& state = model_.Control(id);
    if (!known) {
      state.kind = kind;
      state.visible = (GetWindowLongPtrA(control, GWL_STYLE) & WS_VISIBLE) != 0;
      state.enabled = IsWindowEnabled(control) != FALSE;
    }
    if (kind == ControlKind::Edit) {
      state.text = CoreLines(WindowText(control));
    } else {
      state.checked = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (!known) state.text = WindowText(control);
    }
  }
}

void ModelDialogWindow::Finish(int result) {
  if (window_ == nullptr) return;
  if (modeless_) {
    // Nothing may touch a member after this call. A modal dialog only gets marked by EndDialog and
    // closes once its message handler has returned.
    if (ended_) ended_();   // may destroy this object
  } else {
    EndDialog(window_, result);
  }
}

}  // namespace velunor::win
