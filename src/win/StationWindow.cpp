#include "win/StationWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "core/Catalog.h"
#include "core/MessageBoxAnswers.h"
#include "launch/StationRowText.h"
#include "win/WindowText.h"

namespace velunor::win {

const char* const kStationWindowTitle = "Velunor Downloader - Station";

namespace {

constexpr wchar_t kClassName[] = L"VelunorStationWindow";

// What the station's threads post to the window; lParam carries the data, which the window
// frees.
constexpr UINT kUnitChanged = WM_APP + 10;
constexpr UINT kAsk = WM_APP + 11;
constexpr UINT kFinished = WM_APP + 12;

struct Question {
  std::string port;
  MessageBoxRequest request;
  StationAnswer answer;
};

// The layout in pixels of the 8-point dialog font.
constexpr int kMargin = 10;
constexpr int kLabelWidth = 125;
constexpr int kFieldWidth = 330;
constexpr int kFieldHeight = 21;
constexpr int kFieldStep = 26;
constexpr int kPortsHeight = 60;
constexpr int kRightColumn = kMargin + kLabelWidth + kFieldWidth + 20;
constexpr int kGridTop = 4 * kFieldStep + kPortsHeight - 10;
constexpr int kRowHeight = 22;
constexpr int kColumnWidths[kStationColumns] = {120, 140, 190, 90, 45, 105, 55, 55, 140};
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kSummaryHeight = 32;

int GridWidth() {
  int width = 0;
  for (int column : kColumnWidths) width += column + 4;
  return width;
}

int ColumnLeft(int column) {
  int left = kMargin;
  for (int i = 0; i < column; ++i) left += kColumnWidths[i] + 4;
  return left;
}

template <typename T>
void Post(HWND window, UINT message, std::unique_ptr<T> data) {
  if (window != nullptr && PostMessageW(window, message, 0, reinterpret_cast<LPARAM>(data.get()))) {
    data.release();   // the window frees it
  }
}

// A message the window did not get to before it was destroyed frees its data.
void FreePosted(UINT message, LPARAM data) {
  if (message == kUnitChanged) delete reinterpret_cast<StationUnitView*>(data);
  if (message == kAsk) delete reinterpret_cast<Question*>(data);
  if (message == kFinished) delete reinterpret_cast<StationSummary*>(data);
}

UINT BoxStyle(const MessageBoxRequest& request) {
  UINT style = MB_OK;
  switch (request.buttons) {
    case MbButtons::Ok: style = MB_OK; break;
    case MbButtons::OkCancel: style = MB_OKCANCEL; break;
    case MbButtons::YesNo: style = MB_YESNO; break;
    case MbButtons::YesNoCancel: style = MB_YESNOCANCEL; break;
    case MbButtons::AbortRetryIgnore: style = MB_ABORTRETRYIGNORE; break;
  }
  switch (request.icon) {
    case MbIcon::Information: style |= MB_ICONINFORMATION; break;
    case MbIcon::Warning: style |= MB_ICONWARNING; break;
    case MbIcon::Error: style |= MB_ICONERROR; break;
    case MbIcon::Question: style |= MB_ICONQUESTION; break;
    case MbIcon::None: break;
  }
  return style | MB_SETFOREGROUND;
}

std::string WindowsLines(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) lines += '\r';
    lines += text[i];
  }
  return lines;
}

}  // namespace

StationWindow::StationWindow(const StationForm& start, StationSetup base, Language language)
    : base_(std::move(base)), language_(language) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &Proc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  RegisterClassExW(&windowClass);   // already registered by an earlier window: fine

  RECT frame{0, 0, GridWidth() + 2 * kMargin, kGridTop + 4 * kRowHeight + kSummaryHeight + kButtonHeight + 3 * kMargin};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  CreateWindowExW(0, kClassName, ShownText(velunor::ShownText(language_, kStationWindowTitle)).c_str(),
                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                  CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) return;
  Build();
  std::string portLines;   // the edit control's lines end in CR LF
  for (const char c : start.ports) portLines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  SetShownText(fields_[0], portLines);
  SendMessageW(fields_[1], BM_SETCHECK, start.production ? BST_CHECKED : BST_UNCHECKED, 0);
  SetShownText(fields_[5], start.operatorName);
  SetRunning(false);
  ShowUnits({});
  // Centred on the work area (the desktop has no window manager to place it under wine).
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT placed{};
  GetWindowRect(window_, &placed);
  SetWindowPos(window_, nullptr,
               std::max(work.left, work.left + (work.right - work.left - (placed.right - placed.left)) / 2),
               std::max(work.top, work.top + (work.bottom - work.top - (placed.bottom - placed.top)) / 2), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

void StationWindow::PlaceBeside(HWND wizard) {
  if (window_ == nullptr || wizard == nullptr) return;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT beside{};
  RECT own{};
  GetWindowRect(wizard, &beside);
  GetWindowRect(window_, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  constexpr int kGap = 8;
  int left = beside.right + kGap;
  if (left + width > work.right) left = beside.left - kGap - width;
  if (left < work.left) return;
  const int top = std::clamp(static_cast<int>(beside.top), static_cast<int>(work.top),
                             std::max(static_cast<int>(work.top), static_cast<int>(work.bottom) - height));
  SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

StationWindow::~StationWindow() {
  Stop();
  Join();
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
}

void StationWindow::Raise() {
  if (window_ == nullptr) return;
  ShowWindow(window_, SW_RESTORE);
  SetForegroundWindow(window_);
}

void StationWindow::Build() {
  HDC screen = GetDC(nullptr);
  font_ = CreateFontW(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                      FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg 2");
  ReleaseDC(nullptr, screen);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Labels, buttons and headings in the operator's language; an edit field starts empty.
  const auto make = [this, instance](const wchar_t* kind, const std::string& text, DWORD style, int x, int y,
                                     int width, int height, int id) {
    HWND control = CreateWindowExW(kind == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, kind,
                                   ShownText(velunor::ShownText(language_, text)).c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width,
                                   height, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
  };
  const auto field = [&](const char* label, int column, int y, int id, int height = kFieldHeight,
                         DWORD extra = ES_AUTOHSCROLL) {
    const int left = column == 0 ? kMargin : kRightColumn;
    make(L"STATIC", label, SS_LEFT, left, y + 3, kLabelWidth, kFieldHeight, -1);
    return make(L"EDIT", "", WS_TABSTOP | extra, left + kLabelWidth, y, kFieldWidth, height, id);
  };
  fields_.resize(9);
  fields_[0] = field("Ports (one a line):", 0, kMargin, kStationPortsId, kPortsHeight,
                     ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL);
  fields_[1] = make(L"BUTTON", "Production mode", WS_TABSTOP | BS_AUTOCHECKBOX, kRightColumn + kLabelWidth,
                    kMargin, kFieldWidth, kFieldHeight, kStationProductionId);
  int y = kMargin + kPortsHeight + 6;
  fields_[2] = field("COD file:", 0, y, 3003);
  fields_[3] = field("Configuration pages:", 0, y + kFieldStep, 3004);
  fields_[4] = field("Parameters:", 0, y + 2 * kFieldStep, 3005);
  y = kMargin + kFieldStep;
  fields_[5] = field("Operator:", 1, y, 3006);
  fields_[6] = field("Customer:", 1, y + kFieldStep, 3007);
  fields_[7] = field("Comment:", 1, y + 2 * kFieldStep, 3008);
  fields_[8] = field("Serial numbers:", 1, y + 3 * kFieldStep, 3009);
  SendMessageW(fields_[3], EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(ShownText(velunor::ShownText(language_, "D,D,... one a page")).c_str()));
  SendMessageW(fields_[4], EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(ShownText(velunor::ShownText(language_, "ROW=VALUE ...")).c_str()));
  SendMessageW(fields_[8], EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(ShownText(velunor::ShownText(language_, "2345-2360, or a file")).c_str()));
  for (int column = 0; column < kStationColumns; ++column) {
    make(L"STATIC", StationColumnTitles()[column], SS_LEFT | SS_SUNKEN, ColumnLeft(column), kGridTop,
         kColumnWidths[column], kRowHeight - 4, -1);
  }
  make(L"STATIC", "", SS_LEFT | SS_NOPREFIX, kMargin, 0, GridWidth(), kSummaryHeight, kStationSummaryId);
  make(L"BUTTON", "&Start", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, kButtonWidth, kButtonHeight, kStationStartId);
  make(L"BUTTON", "S&top", WS_TABSTOP, 0, 0, kButtonWidth, kButtonHeight, kStationStopId);
  make(L"BUTTON", "&Close", WS_TABSTOP, 0, 0, kButtonWidth, kButtonHeight, IDCANCEL);
}

StationForm StationWindow::Form() const {
  StationForm form;
  form.ports = WindowText(fields_[0]);
  form.production = SendMessageW(fields_[1], BM_GETCHECK, 0, 0) == BST_CHECKED;
  form.codFile = WindowText(fields_[2]);
  form.config = WindowText(fields_[3]);
  form.params = WindowText(fields_[4]);
  form.operatorName = WindowText(fields_[5]);
  form.customer = WindowText(fields_[6]);
  form.comment = WindowText(fields_[7]);
  form.serials = WindowText(fields_[8]);
  return form;
}

void StationWindow::SetRunning(bool running) {
  running_ = running;
  const bool production = SendMessageW(fields_[1], BM_GETCHECK, 0, 0) == BST_CHECKED;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const bool productionOnly = i >= 5;
    EnableWindow(fields_[i], !running && (!productionOnly || production));
  }
  EnableWindow(GetDlgItem(window_, kStationStartId), !running);
  EnableWindow(GetDlgItem(window_, kStationStopId), running);
}

// The grid made afresh for these units, and the window's height fitted to it.
void StationWindow::ShowUnits(const std::vector<StationUnitView>& units) {
  for (HWND cell : cells_) DestroyWindow(cell);
  cells_.clear();
  rowPorts_.clear();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const int row = static_cast<int>(i);
    const int top = kGridTop + kRowHeight * (row + 1);
    rowPorts_.push_back(units[i].port);
    for (int column = 0; column < kStationColumns; ++column) {
      const bool bar = column == kColProgress;
      HWND cell = CreateWindowExW(0, bar ? PROGRESS_CLASSW : L"STATIC", L"",
                                  WS_CHILD | WS_VISIBLE | (bar ? 0 : SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS),
                                  ColumnLeft(column), top + 2, kColumnWidths[column], kRowHeight - 6, window_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(StationCellId(row, column))),
                                  instance, nullptr);
      if (bar) {
        SendMessageW(cell, PBM_SETRANGE32, 0, 100);
      } else {
        SendMessageW(cell, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
      }
      cells_.push_back(cell);
    }
    ShowUnit(units[i]);
  }
  const int rows = std::max<int>(4, static_cast<int>(units.size()));
  const int summaryTop = kGridTop + kRowHeight * (rows + 1) + kMargin;
  const int buttonsTop = summaryTop + kSummaryHeight + kMargin / 2;
  SetWindowPos(GetDlgItem(window_, kStationSummaryId), nullptr, kMargin, summaryTop, GridWidth(),
               kSummaryHeight, SWP_NOZORDER);
  const int right = kMargin + GridWidth();
  const int ids[] = {kStationStartId, kStationStopId, IDCANCEL};
  for (int i = 0; i < 3; ++i) {
    SetWindowPos(GetDlgItem(window_, ids[i]), nullptr, right - (3 - i) * (kButtonWidth + 6) + 6, buttonsTop,
                 kButtonWidth, kButtonHeight, SWP_NOZORDER);
  }
  RECT frame{0, 0, GridWidth() + 2 * kMargin, buttonsTop + kButtonHeight + kMargin};
  AdjustWindowRectEx(&frame, GetWindowLongW(window_, GWL_STYLE), FALSE, 0);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, TRUE);
}

void StationWindow::ShowUnit(const StationUnitView& unit) {
  const auto found = std::find(rowPorts_.begin(), rowPorts_.end(), unit.port);
  if (found == rowPorts_.end()) return;
  const int row = static_cast<int>(found - rowPorts_.begin());
  for (int column = 0; column < kStationColumns; ++column) {
    HWND cell = cells_[static_cast<std::size_t>(row * kStationColumns + column)];
    if (column == kColProgress) {
      SendMessageW(cell, PBM_SETPOS, static_cast<WPARAM>(StationProgressPercent(unit)), 0);
    } else {
      SetShownText(cell, StationCellShown(unit, static_cast<StationColumn>(column), language_));
    }
  }
}

void StationWindow::ShowSummary(const StationSummary& summary) {
  for (const StationUnitView& unit : summary.units) ShowUnit(unit);
  const std::string files = StationFilesText(summary);
  ShowText(velunor::ShownText(language_, StationVerdictText(summary)) +
           (files.empty() ? "" : "\r\n" + velunor::ShownText(language_, files)));
}

void StationWindow::ShowText(const std::string& text) {
  SetShownText(GetDlgItem(window_, kStationSummaryId), velunor::ShownText(language_, text));
}

void StationWindow::Start() {
  if (running_) return;
  Join();
  station_.reset();
  const StationSetup setup = SetupFromForm(Form(), base_);
  if (setup.ports.empty()) {
    ShowText("No port: name at least one port, one a line.");
    return;
  }
  std::vector<StationUnitView> rows(setup.ports.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].port = setup.ports[i];
  ShowUnits(rows);
  ShowText("");
  station_ = std::make_unique<Station>(setup, static_cast<StationObserver&>(*this));
  std::string error;
  if (!station_->Start(error)) {
    station_.reset();
    ShowText("The station did not start: " + error);
    return;
  }
  live_ = std::make_shared<std::atomic<bool>>(true);
  SetRunning(true);
  ShowUnits(station_->Units());
  // Wait blocks until the last unit has ended; the UI thread stays free meanwhile.
  waiter_ = std::thread([station = station_.get()] { station->Wait(); });
}

void StationWindow::Stop() {
  if (station_) station_->Stop();
}

void StationWindow::Join() {
  if (waiter_.joinable()) waiter_.join();
}

// The box has no owner, so the station window is not disabled while it is open: its rows go
// on and Stop can be pressed. A box that could not be shown takes the safe answer.
void StationWindow::AskNow(const std::string& port, const MessageBoxRequest& request,
                           const StationAnswer& answer) {
  const std::shared_ptr<std::atomic<bool>> live = live_;
  const std::wstring text = ShownText(WindowsLines(velunor::ShownText(language_, "Port " + port + ":") + "\n" +
                                                   velunor::ShownText(language_, request.text)));
  const std::wstring caption = ShownText(port + ": " + velunor::ShownText(language_, request.caption));
  int result = MessageBoxW(nullptr, text.c_str(), caption.c_str(), BoxStyle(request));
  bool offered = false;
  for (const BoxButton& button : ButtonsOf(request.buttons)) offered = offered || button.result == result;
  if (!offered) result = SafeAnswer(request);
  if (live && *live) answer(result);
}

void StationWindow::UnitChanged(const StationUnitView& unit) {
  Post(window_, kUnitChanged, std::make_unique<StationUnitView>(unit));
}

void StationWindow::Ask(const std::string& port, const MessageBoxRequest& request, StationAnswer answer) {
  Post(window_, kAsk, std::make_unique<Question>(Question{port, request, std::move(answer)}));
}

void StationWindow::Finished(const StationSummary& summary) {
  Post(window_, kFinished, std::make_unique<StationSummary>(summary));
}

LRESULT CALLBACK StationWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<StationWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<StationWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT StationWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kUnitChanged: {
      const std::unique_ptr<StationUnitView> unit(reinterpret_cast<StationUnitView*>(lParam));
      ShowUnit(*unit);
      return 0;
    }
    case kAsk: {
      const std::unique_ptr<Question> question(reinterpret_cast<Question*>(lParam));
      AskNow(question->port, question->request, question->answer);
      return 0;
    }
    case kFinished: {
      const std::unique_ptr<StationSummary> summary(reinterpret_cast<StationSummary*>(lParam));
      if (live_) *live_ = false;
      SetRunning(false);
      ShowSummary(*summary);
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return 0;
      if (LOWORD(wParam) == kStationStartId) Start();
      if (LOWORD(wParam) == kStationStopId) Stop();
      if (LOWORD(wParam) == kStationProductionId) SetRunning(running_);
      if (LOWORD(wParam) == IDCANCEL) SendMessageW(window_, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      // The units stop at their next safe point; the window goes once they have.
      Stop();
      Join();
      if (live_) *live_ = false;   // a box still open answers nobody
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY: {
      MSG left{};
      while (PeekMessageW(&left, window_, kUnitChanged, kFinished, PM_REMOVE)) FreePosted(left.message, left.lParam);
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      return 0;
    }
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace velunor::win
