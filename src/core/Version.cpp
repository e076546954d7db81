/*
 * Joins the four numbers of the configured build with dots into one version text.
 */
#include "core/Version.h"

#include "BuildVersion.h"

namespace velunor {

std::string GetVersionString() {
  return std::to_string(VELUNOR_VERSION_MAJOR) + "." + std::to_string(VELUNOR_VERSION_MINOR) +
         "." + std::to_string(VELUNOR_VERSION_PATCH) + "." +
         std::to_string(VELUNOR_VERSION_TWEAK);
}

}  // namespace velunor
