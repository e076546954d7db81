// src/core/FileSystemPath.h
//
// Paths are UTF-8 texts on every system. These hand one to the standard library so that it
// reaches the file system whole: on Windows a plain string would be read in the ANSI code
// page and a folder such as "C:\Prüfung\Δοκιμή" would not be found.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace velunor {

// The file system's path of a path text.
std::filesystem::path FileSystemPath(const std::string& path);

// std::fopen of a path text (through the wide call on Windows); nullptr, with errno set,
// when it does not open.
std::FILE* OpenFile(const std::string& path, const char* mode);

}  // namespace velunor
