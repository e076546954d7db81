/*
 * Helpers for building folder paths from environment variables.
 */
#include "platform/EnvironmentPaths.h"

#include <cstdlib>

namespace velunor {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  // getenv gives null for an unset variable, and std::string cannot be built from null.
  return value ? std::string(value) : std::string();
}

std::string WithTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace velunor
