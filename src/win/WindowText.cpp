#include "win/WindowText.h"

#include <algorithm>

#include "platform/win32/WideText.h"

namespace velunor::win {

namespace {

bool StartsDrivePath(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size()) return false;
  const char letter = text[at];
  const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  if (!isLetter || text[at + 1] != ':' || text[at + 2] != '/') return false;
  if (at == 0) return true;
  const char before = text[at - 1];
  return before == ' ' || before == '\t' || before == '\'' || before == '"' || before == '(' ||
         before == '\r' || before == '\n';
}

std::wstring WideWindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(std::max(0, length)) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(0, copied)));
  return text;
}

}  // namespace

std::string WithBackslashPaths(std::string_view text) {
  std::string shown(text);
  bool inPath = false;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const char c = shown[k];
    if (!inPath && StartsDrivePath(shown, k)) inPath = true;
    if (inPath && (c == '\r' || c == '\n' || c == '"' || c == '\'')) inPath = false;
    if (inPath && c == '/') shown[k] = '\\';
  }
  return shown;
}

std::wstring ShownText(std::string_view text) {
  const std::string shown = WithBackslashPaths(text);
  return IsUtf8(shown) ? WideFromUtf8(shown) : WideFromLatin1(shown);
}

void SetShownText(HWND window, std::string_view text) {
  const std::wstring shown = ShownText(text);
  if (WideWindowText(window) != shown) SetWindowTextW(window, shown.c_str());
}

std::string WindowText(HWND window) { return Latin1FromWide(WideWindowText(window)); }

}  // namespace velunor::win
