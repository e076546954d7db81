/*
 * Assembles the report page in memory and hands it to the session's file store in one piece,
 * leaving the outcome in the shared session state.
 */
#include "log/Report.h"

#include "core/Session.h"

namespace velunor {

// Both texts go in unescaped, so the caller must pass them ready for HTML.
std::string ReportDocument(const std::string& title, const std::string& body) {
  std::string document;
  document.reserve(body.size() + 400);
  document += "<html><head> \r";
  document += "<title>" + title + "</title> \r";
  document += "<meta HTTP-EQUIV=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"> \r";
  document += "<meta name=\"GENERATOR\" content=\"Velunor Production Utility\">\r";
  document += "</head> \r";
  document += "<body bgcolor=\"#FFFFFF\" text=\"#000000\"> \r";
  document += "<h2>" + title + "</h2>\r";
  document += "<hr>\r";
  document += body;
  document += "</body>\r</html> \r";
  return document;
}

bool WriteReport(Session& session, const std::string& fileName, const std::string& title,
                 std::string* reason) {
  SessionState& state = session.state;
  // Returns before reportPath and the reason are touched, so both keep their earlier values.
  if (!state.options.productionMode) return false;
  // Plain concatenation, so reportFolder must already end in a separator.
  const std::string path = state.report.reportFolder + fileName;
  state.report.reportPath.clear();
  if (!session.files.ReplaceFile(path, ReportDocument(title, state.report.ReportBody), reason)) {
    return false;
  }
  state.report.reportPath = path;
  return true;
}

}  // namespace velunor
