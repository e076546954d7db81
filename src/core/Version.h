// src/core/Version.h
//
// The build's version, from the project version the build was configured with, and the
// maker's line that the About boxes show under it.
#pragma once

#include <string>

namespace velunor {

// "4.7.0.0": the four numbers of the build's version.
std::string GetVersionString();

inline constexpr const char* kAboutMakerLine = "Copyright (C) 2005 Velunor";

}  // namespace velunor
