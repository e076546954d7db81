// src/log/Report.h
//
// WriteReport wraps the ReportBody in the fixed HTML frame and writes it to reportFolder
// followed by the file name, replacing the file atomically. It does nothing outside
// production mode (a refusal without a reason). reportPath names the file once it is
// written; a file that cannot be written leaves reportPath empty (so no older file is ever
// taken for this run's report) and is refused with the system's reason.
#pragma once

#include <string>

#include "core/Result.h"

namespace velunor {

struct Session;

Result WriteReport(Session& session, const std::string& fileName, const std::string& title);

// The whole document for a body and a title (head, body, foot).
std::string ReportDocument(const std::string& title, const std::string& body);

}  // namespace velunor
