// Fuzz target: the report's HTML escaping. The input is a text in ISO 8859-1. Properties:
// HtmlEscape leaves no "<", ">" or '"', and every "&" it leaves begins one of its character
// references, so undoing them gives the text back; HtmlCommentText never holds "--" or ">",
// so a note can never close its comment early.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "log/HtmlText.h"

using namespace velunor;

namespace {

// The text with the escaper's references undone; false at an "&" that begins none.
FUZZ_UNTRACED bool Unescape(const std::string& html, std::string& text) {
  static constexpr std::pair<std::string_view, char> kReferences[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  for (std::size_t at = 0; at < html.size();) {
    if (html[at] != '&') {
      text += html[at++];
      continue;
    }
    bool known = false;
    for (const auto& [reference, c] : kReferences) {
      if (html.compare(at, reference.size(), reference) == 0) {
        text += c;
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
  std::string back;
  FUZZ_CHECK(Unescape(html, back));
  FUZZ_CHECK(back == text);

  const std::string note = HtmlCommentText(text);
  FUZZ_CHECK(note.find("--") == std::string::npos);
  FUZZ_CHECK(note.find('>') == std::string::npos);
  return 0;
}
