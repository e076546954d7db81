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

}  // namespace velunor
