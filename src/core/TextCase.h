// src/core/TextCase.h
//
// The small text helpers the answers, names and prefixes are compared with: letters lowered
// (ASCII only; other bytes stay as they are), blanks (spaces, tabs, carriage returns) cut
// from both ends, and a prefix or a whole text compared without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace velunor {

std::string Lower(std::string text);
std::string Trim(std::string_view text);

// True when `text` begins with `prefix`, letters compared without regard to case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace velunor
