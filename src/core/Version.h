// src/core/Version.h
//
// The build's version, from the project version the build was configured with.
#pragma once

#include <string>

namespace velunor {

// "4.7.0.0": the four numbers of the build's version.
std::string GetVersionString();

}  // namespace velunor
