// src/cli/Latin1.h
//
// The terminal speaks UTF-8; the updater's texts are ISO 8859-1. What the operator types is
// turned into ISO 8859-1 (a character outside it becomes "?"), and what is shown is turned
// back into UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace velunor::cli {

std::string Utf8ToLatin1(std::string_view utf8);
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace velunor::cli
