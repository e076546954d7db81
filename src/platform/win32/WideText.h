// src/platform/win32/WideText.h
//
// The conversions at the edge of the Windows calls: the system speaks UTF-16, the programs
// hand paths and command-line words on as UTF-8, and the updater's own texts (settings,
// names typed by a person) are ISO 8859-1. A path that is not valid UTF-8 is a typed one in
// ISO 8859-1 and is taken as such, so every path opens whatever road it came by.
#pragma once

#include <string>
#include <string_view>

namespace velunor {

std::wstring WideFromUtf8(std::string_view utf8);      // invalid sequences become U+FFFD
std::string Utf8FromWide(std::wstring_view wide);

// Whether the bytes are valid UTF-8 (overlong forms, surrogates and cut sequences are not).
bool IsUtf8(std::string_view bytes);

// A path for the wide calls: UTF-8 when the bytes are valid UTF-8, else ISO 8859-1.
std::wstring WidePath(std::string_view path);

// ISO 8859-1 is the first 256 code points: one to one, and a character past U+00FF is "?".
std::wstring WideFromLatin1(std::string_view latin1);
std::string Latin1FromWide(std::wstring_view wide);

// The text of a code page (the console's, the ANSI one) as UTF-8.
std::string Utf8FromCodePage(std::string_view bytes, unsigned codePage);

}  // namespace velunor
