// Fuzz target: the report's HTML escaping. The input is one of the updater's texts (ISO
// 8859-1, a character past it as its UTF-8). Properties: HtmlEscape leaves no "<", ">" or
// '"', and every "&" it leaves begins one of its character references, so reading the
// ISO 8859-1 page with them undone gives the text's characters back; HtmlCommentText never
// holds "--" or ">", so a note can never close its comment early.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "core/TypedText.h"
#include "log/HtmlText.h"

using namespace velunor;

namespace {

// The characters of the ISO 8859-1 page with the escaper's references undone; false at an
// "&" that begins none.
FUZZ_UNTRACED bool Unescape(const std::string& html, std::u32string& text) {
  static constexpr std::pair<std::string_view, char> kReferences[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  for (std::size_t at = 0; at < html.size();) {
    if (html[at] != '&') {
      text += static_cast<char32_t>(static_cast<unsigned char>(html[at++]));
      continue;
    }
    if (html.compare(at, 2, "&#") == 0) {
      const std::size_t end = html.find(';', at);
      if (end == std::string::npos || end == at + 2 || end > at + 9) return false;
      char32_t code = 0;
      for (std::size_t k = at + 2; k < end; ++k) {
        if (html[k] < '0' || html[k] > '9') return false;
        code = code * 10 + static_cast<char32_t>(html[k] - '0');
      }
      if (code <= 0xFF) return false;   // a character of the page's own is written as its byte
      text += code;
      at = end + 1;
      continue;
    }
    bool known = false;
    for (const auto& [reference, c] : kReferences) {
      if (html.compare(at, reference.size(), reference) == 0) {
        text += static_cast<char32_t>(c);
        at += reference.size();
        known = true;
        break;
      }
    }
    if (!known) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string html = HtmlEscape(text);
  FUZZ_CHECK(html.find_first_of("<>\"") == std::string::npos);
  std::u32string back;
  FUZZ_CHECK(Unescape(html, back));
  FUZZ_CHECK(back == TextCharacters(text));

  const std::string note = HtmlCommentText(text);
  FUZZ_CHECK(note.find("--") == std::string::npos);
  FUZZ_CHECK(note.find('>') == std::string::npos);
  return 0;
}
