#include "log/Settings.h"

#include "core/Session.h"
#include "log/EventLog.h"

namespace velunor {

std::string ReadSetting(Session& session, const std::string& name, std::size_t capacity) {
  std::optional<std::string> stored = session.settings.Get(name);
  if (!stored) {
    LogEvent(session, EV_INFO, kSettingNotStored, name);
    return {};
  }
  if (stored->size() + 1 > capacity) {
    LogEvent(session, EV_INFO, "Registry operation error", "Read");
    return {};
  }
  return *stored;
}

void WriteSetting(Session& session, const std::string& name, const std::string& value) {
  session.settings.Put(name, value);
  const std::string problem = session.settings.WriteProblem();
  if (problem.empty()) return;
  LogEvent(session, EV_INFO, "Settings not saved", problem);
  NoteFileProblem(session.state, "settings (" + problem + ")");
}

}  // namespace velunor
