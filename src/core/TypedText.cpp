#include "core/TypedText.h"

#include <cstdint>

namespace velunor {

namespace {

// The character of the valid UTF-8 sequence of two bytes or more at text[at], and its
// length; a length of 0 when none begins there (an overlong form, a surrogate, a cut
// sequence or a lone byte).
std::size_t SequenceAt(std::string_view text, std::size_t at, char32_t& character) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  character = code;
  return length;
}

}  // namespace

std::u32string TextCharacters(std::string_view text) {
  std::u32string characters;
  characters.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t character = 0;
    const std::size_t length = SequenceAt(text, at, character);
    if (length == 0) {
      characters += static_cast<char32_t>(static_cast<unsigned char>(text[at]));
      ++at;
    } else {
      characters += character;
      at += length;
    }
  }
  return characters;
}

std::string FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) {
    char32_t character = 0;
    const std::size_t length = SequenceAt(text, at, character);
    at += length == 0 ? 1 : length;
  }
  return std::string(text.substr(0, at));
}

std::string Utf8Of(char32_t character) {
  if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) character = 0xFFFD;
  std::string out;
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
  return out;
}

std::string TextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t character : TextCharacters(text)) out += Utf8Of(character);
  return out;
}

std::string TextFromUtf8(std::string_view utf8) {
  // Valid UTF-8 first: each byte that begins no sequence becomes "?".
  std::string valid;
  std::string latin1;
  bool fitsLatin1 = true;
  valid.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    char32_t character = byte;
    std::size_t length = byte < 0x80 ? 1 : SequenceAt(utf8, at, character);
    if (length == 0) {
      character = '?';
      length = 1;
    }
    valid += length == 1 ? std::string(1, static_cast<char>(character)) : std::string(utf8.substr(at, length));
    if (character > 0xFF) fitsLatin1 = false;
    latin1 += static_cast<char>(character);
    at += length;
  }
  // "Ã¤" typed is C3 A4 in ISO 8859-1, which reads back as "ä": such a text stays UTF-8.
  if (fitsLatin1 && TextToUtf8(latin1) == valid) return latin1;
  return valid;
}

}  // namespace velunor
