#include "WalkDriver.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/win32/WideText.h"

namespace velunor::win {

namespace {

constexpr UINT_PTR kTimerId = 1;
// With six settle ticks of 50 ms, a picture is taken about 300 ms after its step first found the
// window.
constexpr UINT kTickMs = 50;
// A window is photographed once it has been the step's target for this many ticks, so
// that it has painted.
constexpr int kShotSettleTicks = 6;

// The carriage return is among the trimmed characters because getline splits at the line feed
// only, so a script with CR LF ends would otherwise leave one on the last field.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// In UTF-8, as the walks are written, whatever the ANSI code page.
std::string WindowText(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, static_cast<int>(std::size(text)));
  return Utf8FromWide(text);
}

// The texts of `window`'s controls that do not show whole: a static text whose lines need
// more room than it has, a button, check box or radio button whose text is wider than its
// place (less the box), and visible texts that lie over one another.
struct FitCheck {
  HWND window;
  std::vector<HWND> texts;
  std::string problems;
};

BOOL CALLBACK CollectText(HWND control, LPARAM param) {
  auto& check = *reinterpret_cast<FitCheck*>(param);
  if (GetParent(control) != check.window || !IsWindowVisible(control)) return TRUE;
  char className[32] = {};
  GetClassNameA(control, className, sizeof className);
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  const std::string name = className;
  const bool textStatic = _stricmp(className, "Static") == 0 &&
                          ((style & SS_TYPEMASK) == SS_LEFT || (style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP ||
                           (style & SS_TYPEMASK) == SS_CENTER || (style & SS_TYPEMASK) == SS_RIGHT);
  const bool button = _stricmp(className, "Button") == 0 && (style & BS_TYPEMASK) != BS_GROUPBOX;
  if ((textStatic || button) && GetWindowTextLengthW(control) > 0) check.texts.push_back(control);
  return TRUE;
}

std::string FitProblems(HWND window) {
  FitCheck check{window, {}, {}};
  EnumChildWindows(window, &CollectText, reinterpret_cast<LPARAM>(&check));
  for (HWND control : check.texts) {
    wchar_t text[2048] = {};
    GetWindowTextW(control, text, static_cast<int>(std::size(text)));
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    char className[32] = {};
    GetClassNameA(control, className, sizeof className);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    bool fits = true;
    if (_stricmp(className, "Static") == 0 && (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP) {
      RECT needed{0, 0, client.right, 0};
      DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
      fits = needed.bottom <= client.bottom && needed.right <= client.right;
    } else {
      RECT needed{0, 0, 0, 0};
      DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_SINGLELINE);
      int room = client.right;
      const LONG kind = style & BS_TYPEMASK;
      if (_stricmp(className, "Button") == 0) {
        const bool box = kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX || kind == BS_AUTORADIOBUTTON ||
                         kind == BS_RADIOBUTTON;
        room -= box ? GetSystemMetrics(SM_CXMENUCHECK) + metrics.tmAveCharWidth / 2
                    : 2 * GetSystemMetrics(SM_CXEDGE);
      }
      fits = needed.right <= room;
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    if (!fits) check.problems += " cut: \"" + Utf8FromWide(text) + "\";";
  }
  for (std::size_t a = 0; a < check.texts.size(); ++a) {
    for (std::size_t b = a + 1; b < check.texts.size(); ++b) {
      RECT first{}, second{}, both{};
      GetWindowRect(check.texts[a], &first);
      GetWindowRect(check.texts[b], &second);
      // Dialog units round to pixels: controls set edge to edge may share one.
      if (IntersectRect(&both, &first, &second) && both.right - both.left > 2 && both.bottom - both.top > 2) {
        wchar_t one[256] = {}, two[256] = {};
        GetWindowTextW(check.texts[a], one, 256);
        GetWindowTextW(check.texts[b], two, 256);
        check.problems += " over one another: \"" + Utf8FromWide(one) + "\" and \"" + Utf8FromWide(two) + "\";";
      }
    }
  }
  return check.problems;
}

// Whether one of the control's lines (CR LF or LF separated) is `line`.
bool HasLine(const std::string& text, const std::string& line) {
  std::istringstream lines(text);
  for (std::string one; std::getline(lines, one);) {
    if (!one.empty() && one.back() == '\r') one.pop_back();
    if (one == line) return true;
  }
  return false;
}

// The core's lines are CR separated; the controls hold CR LF.
std::string Unfolded(const std::string& text) {
  // A control showing "A\r\nB" gives "A\rB", which is the form compared with the step's argument.
  std::string out;
  for (char c : text) {
    if (c != '\n') out += c;
  }
  return out;
}

struct Windows {
  std::vector<HWND> list;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM into) {
  reinterpret_cast<Windows*>(into)->list.push_back(window);
  return TRUE;
}

std::vector<HWND> ThreadWindows() {
  // The enumeration has finished when EnumThreadWindows returns, so passing the address of a local
  // is enough. It lists top-level windows of the calling thread only, so this must run on the
  // thread that owns the program's windows.
  Windows windows;
  EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows.list;
}

void Say(const std::string& text) {
  std::fputs((text + "\n").c_str(), stdout);
  // Flushed at each line so that the report is out before Fail ends the process.
  std::fflush(stdout);
}

}  // namespace

std::vector<WalkStep> ParseWalkScript(const std::string& text) {
  std::vector<WalkStep> steps;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Blank and comment lines are counted too, so the number reported for a step is its line in
    // the script.
    ++number;
    if (Trim(line).empty() || Trim(line)[0] == '#') continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Only the first three bars separate fields, so an argument may contain bars itself: "Setup |
    // text | 7 | a|b" gives "Setup", "text", "7" and "a|b".
    for (int i = 0; i < 3; ++i) {
      const std::size_t bar = line.find('|', start);
      if (bar == std::string::npos) break;
      fields.push_back(Trim(line.substr(start, bar - start)));
      start = bar + 1;
    }
    fields.push_back(Trim(line.substr(start)));
    // Fields left out at the end of a line become empty, and an empty id becomes 0. An id that is
    // given must begin with a decimal number, or stoi throws.
    fields.resize(4);
    WalkStep step{fields[0], fields[1], fields[2].empty() ? 0 : std::stoi(fields[2]), fields[3], number};
    steps.push_back(step);
  }
  return steps;
}

WalkDriver::WalkDriver(std::vector<WalkStep> steps, std::string shotFolder,
                       std::uint32_t stepTimeoutMs)
    : steps_(std::move(steps)), shotFolder_(std::move(shotFolder)), stepTimeoutMs_(stepTimeoutMs) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &Proc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "VelunorWalkDriver";
  RegisterClassA(&windowClass);
  timerWindow_ = CreateWindowA("VelunorWalkDriver", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  // Proc finds its object through this pointer, so the driver must stay at its address while the
  // window exists. Messages sent during creation arrive before it is set, but Proc uses it for
  // WM_TIMER only, and the timer is not set before Start.
  SetWindowLongPtrA(timerWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WalkDriver::~WalkDriver() {
  if (timerWindow_) DestroyWindow(timerWindow_);
}

void WalkDriver::Start() {
  // The first step's time begins here and not at construction, so the program's start-up is not
  // counted against it.
  stepStarted_ = GetTickCount();
  SetTimer(timerWindow_, kTimerId, kTickMs, nullptr);
}

LRESULT CALLBACK WalkDriver::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    // The timer message is dispatched by whichever loop is running on this thread, including that
    // of a modal dialog or an open menu. That is how the walk goes on while one of them is up.
    auto* self = reinterpret_cast<WalkDriver*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self) self->Tick();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND WalkDriver::FindTarget(const std::string& caption, int controlId) const {
  for (HWND window : ThreadWindows()) {
    if (window == timerWindow_ || !IsWindowVisible(window) || !IsWindowEnabled(window)) continue;
    // True when the window text does not begin with the caption. An empty caption fits any window.
    if (WindowText(window).rfind(caption, 0) != 0) continue;
    if (controlId == 0 || GetDlgItem(window, controlId) != nullptr) return window;
  }
  return nullptr;
}

void WalkDriver::Fail(const WalkStep& step, const std::string& why) const {
  std::string shown;
  int shot = 0;
  for (HWND window : ThreadWindows()) {
    if (!IsWindowVisible(window)) continue;
    // What the operator would have seen, for the failure's report.
    SaveShot(window, "failed-" + std::to_string(step.line) + "-" + std::to_string(++shot));
    shown += "  \"" + WindowText(window) + "\"" + (IsWindowEnabled(window) ? "" : " (disabled)") + "\n";
  }
  Say("walk FAILED at line " + std::to_string(step.line) + " (" + step.action + " on \"" +
      step.caption + "\"): " + why + "\nwindows shown:\n" + shown);
  ExitProcess(3);
}

void WalkDriver::Tick() {
  if (inTick_) return;
  inTick_ = true;
  while (next_ < steps_.size()) {
    const WalkStep& step = steps_[next_];
    if (!TryStep(step)) {
      // An optional press is left out once the step after it can be done without it.
      const bool skipped = step.action == "optional-click" && next_ + 1 < steps_.size() &&
                           Ready(steps_[next_ + 1]);
      if (skipped) {
        Say("walk: line " + std::to_string(step.line) + " not needed");
      } else if (GetTickCount() - stepStarted_ > stepTimeoutMs_) {
        std::string why = "not possible within " + std::to_string(stepTimeoutMs_ / 1000) + " s";
        const bool looks = step.action == "expect" || step.action == "has-line";
        HWND target = looks ? FindTarget(step.caption, step.id) : nullptr;
        HWND control = target != nullptr ? GetDlgItem(target, step.id) : nullptr;
        if (control != nullptr) why += "; it holds \"" + Unfolded(WindowText(control)) + "\"";
        Fail(step, why);
      } else {
        break;
      }
    } else {
      Say("walk: line " + std::to_string(step.line) + " " + step.action + " done");
    }
    ++next_;
    settleTicks_ = 0;
    stepStarted_ = GetTickCount();
    // One step per tick, so that what it started has run before the next one looks.
    break;
  }
  if (next_ == steps_.size()) {
    KillTimer(timerWindow_, kTimerId);
    Say("walk: all steps done");
    ++next_;
  }
  inTick_ = false;
}

// The main window (shown or hidden): the program's window with the port box and the
// status line.
HWND WalkDriver::MainWindow() const {
  for (HWND window : ThreadWindows()) {
    if (GetDlgItem(window, 1004) != nullptr && GetDlgItem(window, 1005) != nullptr) return window;
  }
  return nullptr;
}

bool WalkDriver::Ready(const WalkStep& step) const {
  if (step.action == "disabled") return FindTarget(step.caption, 0) != nullptr;
  const int id = step.action == "menu" ? 0 : step.id;
  HWND target = FindTarget(step.caption, id);
  if (target == nullptr) return false;
  if (id == 0) return true;
  HWND control = GetDlgItem(target, step.id);
  if (control == nullptr || !IsWindowVisible(control)) return false;
  if (step.action == "expect") return Unfolded(WindowText(control)) == step.argument;
  if (step.action == "has-line") return HasLine(WindowText(control), step.argument);
  return IsWindowEnabled(control) != FALSE;
}

bool WalkDriver::TryStep(const WalkStep& step) {
  if (step.action == "menushot") {
    // A popup menu open on the program's window, photographed and then closed.
    HWND menu = FindWindowA("#32768", nullptr);
    if (menu == nullptr || !IsWindowVisible(menu)) return false;
    if (++settleTicks_ < kShotSettleTicks) return false;
    if (!SaveShot(menu, step.argument)) Fail(step, "the screenshot could not be written");
    EndMenu();
    return true;
  }
  HWND target = FindTarget(step.caption, step.action == "menu" ? 0 : step.id);
  if (target == nullptr) return false;
  HWND control = step.id != 0 ? GetDlgItem(target, step.id) : nullptr;
  const std::string& action = step.action;
  if (action == "click" || action == "optional-click") {
    if (control == nullptr || !IsWindowVisible(control) || !IsWindowEnabled(control)) return false;
    PostMessageA(target, WM_COMMAND, MAKEWPARAM(step.id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    return true;
  }
  if (action == "radio" || action == "check") {
    if (control == nullptr || !IsWindowVisible(control) || !IsWindowEnabled(control)) return false;
    SendMessageA(control, BM_CLICK, 0, 0);
    return true;
  }
  if (action == "text") {
    if (control == nullptr) return false;
    // The script is UTF-8: typed as the operator types, whatever the ANSI code page.
    SetWindowTextW(control, WideFromUtf8(step.argument).c_str());
    return true;
  }
  if (action == "expect") {
    return control != nullptr && Unfolded(WindowText(control)) == step.argument;
  }
  if (action == "has-line") return control != nullptr && HasLine(WindowText(control), step.argument);
  if (action == "context") {
    PostMessageA(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), MAKELPARAM(-1, -1));
    return true;
  }
  if (action == "menu") {
    PostMessageA(target, WM_SYSCOMMAND, static_cast<WPARAM>(step.id), 0);
    return true;
  }
  if (action == "disabled") {
    // The control shown disabled while the status line says the argument.
    HWND status = GetDlgItem(target, 1005);
    return control != nullptr && IsWindowVisible(control) && !IsWindowEnabled(control) &&
           status != nullptr && Unfolded(WindowText(status)) == step.argument;
  }
  if (action == "over") {
    // The window opens centred where the main window is or was (it may be hidden).
    HWND main = MainWindow();
    if (main == nullptr || main == target) Fail(step, "no main window");
    RECT a{};
    RECT b{};
    GetWindowRect(target, &a);
    GetWindowRect(main, &b);
    const long dx = (a.left + a.right) / 2 - (b.left + b.right) / 2;
    const long dy = (a.top + a.bottom) / 2 - (b.top + b.bottom) / 2;
    if (dx < -4 || dx > 4 || dy < -4 || dy > 4) {
      Fail(step, "the window's centre is " + std::to_string(dx) + "," + std::to_string(dy) +
                     " px off the main window's");
    }
    return true;
  }
  if (action == "screen") {
    // The whole screen: where the windows are, not only what they show.
    if (++settleTicks_ < kShotSettleTicks) return false;
    if (!SaveShot(GetDesktopWindow(), step.argument)) Fail(step, "the screenshot could not be written");
    return true;
  }
  if (action == "close") {
    PostMessageA(target, WM_CLOSE, 0, 0);
    return true;
  }
  if (action == "shot") {
    if (step.id != 0 && (control == nullptr || !IsWindowVisible(control))) return false;
    SetForegroundWindow(target);
    RedrawWindow(target, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (++settleTicks_ < kShotSettleTicks) return false;
    if (!SaveShot(target, step.argument)) Fail(step, "the screenshot could not be written");
    return true;
  }
  if (action == "fit") {
    const std::string problems = FitProblems(target);
    if (!problems.empty()) Fail(step, "texts that do not show whole:" + problems);
    return true;
  }
  Fail(step, "unknown action");
  return false;
}

bool WalkDriver::SaveShot(HWND window, const std::string& name) const {
  RECT frame{};
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;   // bottom row first, as a BMP file keeps it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY | CAPTUREBLT);
  // GDI may batch its drawing. The pixels are read directly through bits below, so the copy has to
  // be finished first.
  GdiFlush();
  // BMP rows are padded to a multiple of four bytes: a width of 101 needs 303 bytes and gets 304,
  // while 100 needs exactly 300.
  const int stride = (width * 3 + 3) & ~3;
  const DWORD imageSize = static_cast<DWORD>(stride * height);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  // The pixels follow the two headers, 14 and 40 bytes, so they begin at byte 54. The three writes
  // below must keep this order.
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file.bfSize = file.bfOffBits + imageSize;
  std::ofstream out(shotFolder_ + "/" + name + ".bmp", std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
  out.write(static_cast<const char*>(bits), imageSize);
  // One test covers the opening and the writes, since a stream that failed once stays failed. A
  // missing shot folder ends up here as false.
  const bool written = static_cast<bool>(out);
  // The bitmap has to be out of the device context before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return written;
}

}  // namespace velunor::win
