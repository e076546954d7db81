#include "launch/StationSummaryFiles.h"

#include <cstdio>

#include "log/HtmlText.h"
#include "platform/AtomicFile.h"
#include "update/RunOutcome.h"

namespace velunor {

namespace {

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string OutcomeText(const StationUnitView& unit) {
  if (!unit.outcome.empty()) return unit.outcome;
  return unit.succeeded ? outcome::kOk : outcome::kNotComplete;
}

}  // namespace

std::string DurationText(std::uint32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u s", ms / 1000, (ms % 1000) / 100);
  return text;
}

std::string StationFileTime(const UtcTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string StationSummaryCsv(const StationSummary& summary) {
  std::string csv = "port,serial,outcome,succeeded,duration_ms,attempts,report,log\r\n";
  for (const StationUnitView& unit : summary.units) {
    csv += CsvField(unit.port) + "," + CsvField(unit.serial) + "," + CsvField(OutcomeText(unit)) +
           "," + (unit.succeeded ? "yes" : "no") + "," + std::to_string(unit.durationMs) + "," +
           std::to_string(unit.attempts) + "," + CsvField(unit.reportPath) + "," +
           CsvField(unit.logPath) + "\r\n";
  }
  return csv;
}

std::string StationSummaryHtml(const StationSummary& summary, const std::string& utcText) {
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"iso-8859-1\"><title>Station " +
      HtmlEscape(utcText) + "</title></head>\n<body>\n<h1>Station " + HtmlEscape(utcText) +
      "</h1>\n<p>" + (summary.allSucceeded ? "Every unit succeeded." : "Not every unit succeeded.") +
      "</p>\n<table border=\"1\">\n<tr><th>Port</th><th>Serial</th><th>Outcome</th>"
      "<th>Duration</th><th>Attempts</th><th>Report</th></tr>\n";
  for (const StationUnitView& unit : summary.units) {
    html += "<tr><td>" + HtmlEscape(unit.port) + "</td><td>" + HtmlEscape(unit.serial) + "</td><td>" +
            HtmlEscape(OutcomeText(unit)) + "</td><td>" + DurationText(unit.durationMs) + "</td><td>" +
            std::to_string(unit.attempts) + "</td><td>" + HtmlEscape(unit.reportPath) + "</td></tr>\n";
  }
  return html + "</table>\n</body></html>\n";
}

void WriteStationSummary(StationSummary& summary, const std::string& rootFolder,
                         const UtcTime& time) {
  const std::string stem = rootFolder + "station-" + StationFileTime(time);
  if (const Result csv = WriteFileAtomically(stem + ".csv", StationSummaryCsv(summary))) {
    summary.csvPath = stem + ".csv";
  } else {
    summary.writeProblem = "Cannot write " + stem + ".csv: " + csv.reason();
  }
  char utc[32];
  std::snprintf(utc, sizeof utc, "%04d-%02d-%02d %02d:%02d:%02d UTC", time.year, time.month,
                time.day, time.hour, time.minute, time.second);
  if (const Result html = WriteFileAtomically(stem + ".html", StationSummaryHtml(summary, utc))) {
    summary.htmlPath = stem + ".html";
  } else if (summary.writeProblem.empty()) {
    summary.writeProblem = "Cannot write " + stem + ".html: " + html.reason();
  }
}

}  // namespace velunor
