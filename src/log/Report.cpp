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

Result WriteReport(Session& session, const std::string& fileName, const std::string& title) {
  SessionState& state = session.state;
  if (!state.options.productionMode) return Result::Refused("");
  const std::string path = state.report.reportFolder + fileName;
  state.report.reportPath.clear();
  Result written = session.files.ReplaceFile(path, ReportDocument(title, state.report.ReportBody));
  if (written) state.report.reportPath = path;
  return written;
}

}  // namespace velunor
