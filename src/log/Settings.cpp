#include "log/Settings.h"

#include "core/Session.h"
#include "log/EventLog.h"

namespace velunor {

namespace {

// The store's problem (a settings path that is not a plain file, one too large), logged
// once each time it changes.
void NoteProblem(Session& session) {
  std::string problem = session.settings.Problem();
  if (problem == session.state.report.settingsProblem) return;
  session.state.report.settingsProblem = problem;
  if (!problem.empty()) LogEvent(session, EV_INFO, kSettingsProblemKey, problem);
}

}  // namespace

std::string ReadSetting(Session& session, const std::string& name, std::size_t capacity) {
  std::optional<std::string> stored = session.settings.Get(name);
  NoteProblem(session);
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
  NoteProblem(session);
  const std::string problem = session.settings.WriteProblem();
  if (problem.empty()) return;
  LogEvent(session, EV_INFO, "Settings not saved", problem);
  NoteFileProblem(session.state, "settings (" + problem + ")");
}

}  // namespace velunor
