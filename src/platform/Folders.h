// src/platform/Folders.h
//
// Creates a folder and its missing parents; true when the folder exists afterwards. Each
// platform file implements it with its own calls ("/" and, on Windows, "\" separate).
#pragma once

#include <string>

namespace velunor {

bool EnsureFolder(const std::string& folder);

}  // namespace velunor
