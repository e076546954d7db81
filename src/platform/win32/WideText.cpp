/*
 * Converts text between UTF-16 and the byte encodings around it. The code page conversions into
 * UTF-16 share Widen, whose ok flag lets IsUtf8 test bytes and WidePath choose an encoding. ISO
 * 8859-1 is converted by hand, one character at a time, and cannot fail.
 */
#include "platform/win32/WideText.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace velunor {

namespace {

// Asks for the length first, then fills a string of that size. Empty input is answered early with
// ok true, because the system call fails on a length of zero.
std::wstring Widen(std::string_view bytes, UINT codePage, DWORD flags, bool& ok) {
  ok = true;
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (length <= 0) {
    ok = false;
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
  bool ok = true;
  return Widen(utf8, CP_UTF8, 0, ok);
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

bool IsUtf8(std::string_view bytes) {
  bool ok = true;
  Widen(bytes, CP_UTF8, MB_ERR_INVALID_CHARS, ok);
  return ok;
}

std::wstring WidePath(std::string_view path) {
  bool ok = true;
  // The byte E9 alone is not valid UTF-8, so it is read as ISO 8859-1 and gives U+00E9; the bytes
  // C3 A9 give the same character as UTF-8.
  std::wstring wide = Widen(path, CP_UTF8, MB_ERR_INVALID_CHARS, ok);
  return ok ? wide : WideFromLatin1(path);
}

std::wstring WideFromLatin1(std::string_view latin1) {
  std::wstring wide;
  wide.reserve(latin1.size());
  // Without the step through unsigned char, a signed char E9 would widen to FFE9.
  for (const char c : latin1) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

std::string Latin1FromWide(std::wstring_view wide) {
  std::string latin1;
  latin1.reserve(wide.size());
  for (std::size_t k = 0; k < wide.size(); ++k) {
    const wchar_t c = wide[k];
    // A surrogate pair is one character past U+FFFF: one "?".
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < wide.size() && wide[k + 1] >= 0xDC00 &&
        wide[k + 1] <= 0xDFFF) {
      ++k;
    }
    // A surrogate without its partner is above FF too and also becomes "?".
    latin1 += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return latin1;
}

std::string Utf8FromCodePage(std::string_view bytes, unsigned codePage) {
  bool ok = true;
  std::wstring wide = Widen(bytes, codePage, 0, ok);
  // If the conversion fails, the bytes are returned unchanged rather than lost.
  return ok ? Utf8FromWide(wide) : std::string(bytes);
}

}  // namespace velunor
