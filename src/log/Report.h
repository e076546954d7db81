// src/log/Report.h
//
// WriteReport wraps the ReportBody in the fixed HTML frame and writes it to reportFolder
// followed by the file name, replacing the file atomically; it sets reportPath. It does
// nothing outside production mode. A file that cannot be written is not reported.
#pragma once

#include <string>

namespace velunor {

struct Session;

void WriteReport(Session& session, const std::string& fileName, const std::string& title);

// The whole document for a body and a title (head, body, foot).
std::string ReportDocument(const std::string& title, const std::string& body);

}  // namespace velunor
