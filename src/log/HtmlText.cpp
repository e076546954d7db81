/*
 * Escapes text for HTML byte by byte; the comment form works on the already escaped result.
 */
#include "log/HtmlText.h"

namespace velunor {

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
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
