/*
 * Reads and writes named settings through the session's store and forms the dotted version text.
 */
#include "app/Settings.h"

#include "BuildVersion.h"
#include "app/Session.h"
#include "log/EventLog.h"

namespace velunor {

std::string ReadSetting(Session& session, const std::string& name, std::size_t capacity) {
  std::optional<std::string> stored = session.settings.Get(name);
  // The capacity includes a terminator: with 254, a value of 253 characters passes and one of 254
  // is refused whole, not cut. The caller sees an empty string, as for a missing setting.
  if (!stored || stored->size() + 1 > capacity) {
    LogEvent(session, EV_INFO, "Registry operation error", "Read");
    return {};
  }
  return *stored;
}

void WriteSetting(Session& session, const std::string& name, const std::string& value) {
  session.settings.Put(name, value);
}

std::string GetVersionString() {
  return std::to_string(VELUNOR_VERSION_MAJOR) + "." + std::to_string(VELUNOR_VERSION_MINOR) +
         "." + std::to_string(VELUNOR_VERSION_PATCH) + "." +
         std::to_string(VELUNOR_VERSION_TWEAK);
}

}  // namespace velunor
