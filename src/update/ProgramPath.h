// src/update/ProgramPath.h
//
// Helpers the preparation shares: the program's own path split into drive and folder, the
// autostart COD path beside the program, and the operator-and-time line of the report.
#pragma once

#include <string>

namespace velunor {

struct Session;

// Stores exeDrive ("": there are no drives) and exeFolder (ending in "/") from the
// program's own path.
void SplitProgramPath(Session& session);

// The program's path with "cod" in place of a three-letter extension, or ".cod" appended
// to a name without one: /opt/Updater.exe gives /opt/Updater.cod, /opt/velunor-updater
// gives /opt/velunor-updater.cod.
std::string AutostartPathFor(const std::string& programPath);

// "<operator> on <d>.<m>.<yyyy>  <hh>:<mm> GMT" at the session's UTC time.
std::string OperatorTimeText(Session& session);

}  // namespace velunor
