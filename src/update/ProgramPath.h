// src/update/ProgramPath.h
//
// Helpers the preparation shares: the program's own path split into drive and folder, the
// autostart COD path beside the program, and the operator-and-time line of the report.
#pragma once

#include <string>

#include "core/FileSystemPath.h"

namespace velunor {

struct Session;

// Stores exeDrive ("": there are no drives) and exeFolder (ending in "/"): the platform's
// program folder when it names one, else the folder of the program's own path.
void SplitProgramPath(Session& session);

// The program's own path as if it lay in exeFolder: what the autostart path is made from.
std::string ProgramPathInFolder(const Session& session);

// A COD file path inside exeFolder that does not exist there but does in the shipped
// folder gives the shipped file; any other path is returned as it is.
std::string ShippedOrOwn(const Session& session, const std::string& path);

// The program's path with "cod" in place of a three-letter extension, or ".cod" appended
// to a name without one: /opt/Updater.exe gives /opt/Updater.cod, /opt/velunor-updater
// gives /opt/velunor-updater.cod.
std::string AutostartPathFor(const std::string& programPath);

// "<operator> on <d>.<m>.<yyyy>  <hh>:<mm> GMT" at the session's UTC time.
std::string OperatorTimeText(Session& session);

}  // namespace velunor
