// src/core/ShownPaths.h
//
// Paths as Windows users read them. The core joins its paths with "/" (Windows takes both);
// a text shown to a person (on a console, in a window, in the log and the report of a
// platform whose shownPathSeparator is "\") gets backslashes in every path that starts at
// a drive ("C:/..."), up to the end of its line or its closing quote. Any other "/" ("1/4")
// stays.
#pragma once

#include <string>
#include <string_view>

namespace velunor {

// "Report: C:/Tools/KVR_2345.htm" -> "Report: C:\Tools\KVR_2345.htm".
std::string WithBackslashPaths(std::string_view text);

}  // namespace velunor
