#include "core/Latin1.h"

#include <cstdint>

namespace velunor {

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      // The top two bits go into the lead byte and the low six into the continuation byte: 0xE9
      // becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++at;
      continue;
    }
    int length = 0;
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
      out += '?';   // a stray continuation byte or an invalid lead byte
      ++at;
      continue;
    }
    int taken = 1;
    while (taken < length && at + taken < utf8.size() &&
           (static_cast<unsigned char>(utf8[at + taken]) & 0xC0) == 0x80) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[at + taken]) & 0x3F);
      ++taken;
    }
    // An overlong form is no character: C0 8A must not pass as a typed line end.
    const bool shortest = length == 2 && code >= 0x80;
    out += (taken == length && shortest) ? static_cast<char>(code) : '?';
    at += taken;
  }
  return out;
}

std::optional<std::string> StrictUtf8ToLatin1(std::string_view utf8) {
  std::string out;
  std::size_t k = 0;
  while (k < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[k]);
    int more = 0;
    std::uint32_t code = 0;
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++k;
      continue;
    }
    if ((b & 0xE0) == 0xC0) {
      more = 1;
      code = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      more = 2;
      code = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      more = 3;
      code = b & 0x07;
    } else {
      return std::nullopt;
    }
    // The last continuation byte must lie inside the text: a two-byte lead at the very end fails
    // here, before any read past it.
    if (k + static_cast<std::size_t>(more) >= utf8.size()) return std::nullopt;
    for (int m = 1; m <= more; ++m) {
      const auto next = static_cast<unsigned char>(utf8[k + static_cast<std::size_t>(m)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = code << 6 | (next & 0x3F);
    }
    // Indexed by the number of continuation bytes, this is the smallest code that needs that
    // length. C1 81 decodes to 0x41, below 0x80, and is refused as overlong.
    constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return std::nullopt;
    }
    // A valid character above U+00FF is no failure; it becomes "?", so nullopt means malformed
    // input only.
    out += code <= 0xFF ? static_cast<char>(code) : '?';
    k += static_cast<std::size_t>(more) + 1;
  }
  return out;
}

}  // namespace velunor
