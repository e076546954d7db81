#include "log/HtmlText.h"

#include "core/TypedText.h"

namespace velunor {

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t character : TextCharacters(text)) {
    switch (character) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (character <= 0xFF) {
          out += static_cast<char>(character);
        } else {
          out += "&#" + std::to_string(static_cast<unsigned long>(character)) + ";";
        }
    }
  }
  return out;
}

std::string HtmlCommentText(std::string_view text) {
  const std::string escaped = HtmlEscape(text);
  std::string out;
  out.reserve(escaped.size());
  for (char c : escaped) {
    // Looking at the output's last character also splits longer runs: "---" becomes "- - -".
    if (c == '-' && !out.empty() && out.back() == '-') out += ' ';
    out += c;
  }
  return out;
}

}  // namespace velunor
