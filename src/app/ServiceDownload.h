// src/app/ServiceDownload.h
//
// The service download behind the Options dialog's Download button and the terminal's
// --download: with the wait cursor and the progress range of a reading, it reads the PLC's
// program on the named port into data.upd in the root folder (DownloadProgram, which also
// tells the operator how it went). True when a whole program came back and data.upd now
// holds it.
#pragma once

#include <string>

namespace velunor {

struct Session;

bool RunServiceDownload(Session& session, const std::string& portName);

}  // namespace velunor
