#include "core/ShownPaths.h"

namespace velunor {

namespace {

bool StartsDrivePath(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size()) return false;
  const char letter = text[at];
  const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  if (!isLetter || text[at + 1] != ':' || text[at + 2] != '/') return false;
  if (at == 0) return true;
  const char before = text[at - 1];
  return before == ' ' || before == '\t' || before == '\'' || before == '"' || before == '(' ||
         before == '\r' || before == '\n';
}

}  // namespace

std::string WithBackslashPaths(std::string_view text) {
  std::string shown(text);
  bool inPath = false;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const char c = shown[k];
    if (!inPath && StartsDrivePath(shown, k)) inPath = true;
    if (inPath && (c == '\r' || c == '\n' || c == '"' || c == '\'')) inPath = false;
    if (inPath && c == '/') shown[k] = '\\';
  }
  return shown;
}

}  // namespace velunor
