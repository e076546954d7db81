#include "update/ProgramPath.h"

#include <cstdio>

#include "core/Session.h"

namespace velunor {

void SplitProgramPath(Session& session) {
  const std::string& path = session.platform.programPath;
  const std::size_t slash = path.rfind('/');
  session.state.exeDrive.clear();
  session.state.exeFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string AutostartPathFor(const std::string& programPath) {
  const std::size_t slash = programPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = programPath.rfind('.');
  const bool threeLetterExtension = dot != std::string::npos && dot > nameStart &&
                                    programPath.size() - dot - 1 == 3;
  if (threeLetterExtension) return programPath.substr(0, dot + 1) + "cod";
  return programPath + ".cod";
}

std::string OperatorTimeText(Session& session) {
  const UtcTime now = session.platform.utcNow ? session.platform.utcNow() : UtcTime{};
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, " on %d.%d.%d  %02d:%02d GMT", now.day, now.month, now.year,
                now.hour, now.minute);
  return session.state.operatorName + stamp;
}

}  // namespace velunor
