// src/log/Format.h
//
// printf-style formatting into a std::string, for the fixed message, event and list formats
// (each format is a constant beside the routine that uses it).
#pragma once

#include <cstdio>
#include <string>

namespace velunor {

template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return std::string();
  std::string out(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace velunor
