// src/cli/TypedText.h
//
// How the terminal compares what the operator typed: blanks around an answer left out, and
// its letters in lower case.
#pragma once

#include <cctype>
#include <string>

namespace velunor::cli {

inline std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

inline std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace velunor::cli
