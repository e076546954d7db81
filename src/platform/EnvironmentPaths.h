// src/platform/EnvironmentPaths.h
//
// The two small steps every platform takes to make a folder out of its environment: the
// value of an environment variable (empty when unset) and a folder's text ending in "/".
#pragma once

#include <string>

namespace velunor {

std::string EnvironmentValue(const char* name);

// "" stays ""; any other text gets a "/" unless it ends in one.
std::string WithTrailingSlash(std::string folder);

}  // namespace velunor
