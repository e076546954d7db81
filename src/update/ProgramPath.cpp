#include "update/ProgramPath.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/Session.h"

namespace velunor {

void SplitProgramPath(Session& session) {
  const std::string& path = session.platform.programPath;
  const std::size_t slash = path.rfind('/');
  session.state.image.exeDrive.clear();
  // A folder named by the platform is taken unchanged. It has to end in "/", since file names are
  // appended to it directly.
  if (!session.platform.programFolder.empty()) {
    session.state.image.exeFolder = session.platform.programFolder;
    return;
  }
  session.state.image.exeFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramPathInFolder(const Session& session) {
  const std::string& path = session.platform.programPath;
  if (session.platform.programFolder.empty()) return path;
  const std::size_t slash = path.rfind('/');
  return session.platform.programFolder +
         (slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string ShippedOrOwn(const Session& session, const std::string& path) {
  const std::string& folder = session.state.image.exeFolder;
  const std::string& shipped = session.platform.shippedFolder;
  // Only a path that starts with exeFolder can be mapped, because its remainder is what gets
  // appended to the shipped folder.
  if (shipped.empty() || folder.empty() || path.compare(0, folder.size(), folder) != 0) {
    return path;
  }
  std::error_code error;
  // The operator's own file wins over the shipped one. The error_code overloads report a failed
  // lookup as false instead of throwing.
  if (std::filesystem::exists(FileSystemPath(path), error)) return path;
  // With exeFolder "/opt/app/" and shipped folder "/usr/share/app/", "/opt/app/M/a.cod" becomes
  // "/usr/share/app/M/a.cod".
  const std::string fromShipped = shipped + path.substr(folder.size());
  return std::filesystem::is_regular_file(FileSystemPath(fromShipped), error) ? fromShipped : path;
}

std::string AutostartPathFor(const std::string& programPath) {
  const std::size_t slash = programPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = programPath.rfind('.');
  // The dot must lie beyond the first character of the name: in "/opt/v1.exe/tool" it belongs to a
  // folder, so the result is "/opt/v1.exe/tool.cod".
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
  return session.state.wizard.operatorName + stamp;
}

}  // namespace velunor
