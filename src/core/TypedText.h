// src/core/TypedText.h
//
// The updater's texts are ISO 8859-1, one byte a character, so that the log, the report and
// the COD file's own texts stay as they always were. A character past U+00FF (a "€" the
// operator typed, a Greek folder the system named) has no byte there; such a text holds it
// as its UTF-8 sequence instead. Read back, a valid UTF-8 sequence of two bytes or more is
// that character and every other byte is ISO 8859-1. A typed text is kept in ISO 8859-1
// only where that reads back as typed, so nothing an operator enters changes on the way.
#pragma once

#include <string>
#include <string_view>

namespace velunor {

// The characters of a text, read as above.
std::u32string TextCharacters(std::string_view text);

// A text in UTF-8 for a terminal, a file or a record outside the updater.
std::string TextToUtf8(std::string_view text);

// What an operator typed (UTF-8) as a text: in ISO 8859-1 where it reads back unchanged,
// else the UTF-8 itself; a byte that is no valid UTF-8 becomes "?".
std::string TextFromUtf8(std::string_view utf8);

// The text's first `count` characters, read as above: a capacity counted in characters, so
// a name is never cut inside a letter nor shorter than its own length in letters.
std::string FirstCharacters(std::string_view text, std::size_t count);

// The UTF-8 of one character (a surrogate or a value past U+10FFFF becomes U+FFFD).
std::string Utf8Of(char32_t character);

}  // namespace velunor
