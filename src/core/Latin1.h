// src/core/Latin1.h
//
// The updater's texts are ISO 8859-1, one byte a character; terminals, files and records
// outside it speak UTF-8. These convert at that edge. ISO 8859-1 is the first 256 code
// points, so every byte turns into one or two UTF-8 bytes; a character past U+00FF has no
// byte of its own and becomes "?".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velunor {

std::string Latin1ToUtf8(std::string_view latin1);

// What an operator typed: a byte that is no valid UTF-8 becomes "?" and the rest goes on.
std::string Utf8ToLatin1(std::string_view utf8);

// Stored text: nothing when the text is not valid UTF-8 (overlong forms, surrogates and cut
// sequences included), so the caller can read it as ISO 8859-1 instead.
std::optional<std::string> StrictUtf8ToLatin1(std::string_view utf8);

// A text of the system as a terminal or a window shows it. Its texts are ISO 8859-1, but a
// name (a port, a path) goes to the operating system as typed, in UTF-8, and stays so inside
// the texts that name it: every whole and valid UTF-8 sequence is kept as it is, every other
// byte read as ISO 8859-1. (An ISO 8859-1 text would have to hold a capital accented letter
// followed by a sign from 0x80-0xBF to be taken for UTF-8.)
std::string ShownUtf8(std::string_view text);

}  // namespace velunor
