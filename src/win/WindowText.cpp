#include "win/WindowText.h"

#include <algorithm>

#include "core/TypedText.h"
#include "platform/win32/WideText.h"
#include "core/ShownPaths.h"

namespace velunor::win {

namespace {

std::wstring WideWindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // Room for the null; the text is then cut to the count really copied.
  std::wstring text(static_cast<std::size_t>(std::max(0, length)) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(0, copied)));
  return text;
}

}  // namespace

std::wstring ShownText(std::string_view text) {
  const std::string shown = WithBackslashPaths(text);
  return WideFromUtf8(TextToUtf8(shown));
}

void SetShownText(HWND window, std::string_view text) {
  const std::wstring shown = ShownText(text);
  if (WideWindowText(window) != shown) SetWindowTextW(window, shown.c_str());
}

std::string WindowText(HWND window) { return TextFromUtf8(Utf8FromWide(WideWindowText(window))); }

}  // namespace velunor::win
