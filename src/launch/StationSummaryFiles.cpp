#include "launch/StationSummaryFiles.h"

#include <cstdio>

#include "launch/StationSummaryName.h"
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

struct SummaryColumn {
  const char* csvName;
  const char* title;
  std::string (*cell)(const StationUnitView& unit, bool html);
};

// The one table of columns both files are made from.
const SummaryColumn kColumns[] = {
    {"port", "Port", [](const StationUnitView& u, bool) { return u.port; }},
    {"serial", "Serial", [](const StationUnitView& u, bool) { return u.serial; }},
    {"outcome", "Outcome", [](const StationUnitView& u, bool) { return OutcomeText(u); }},
    {"succeeded", "Succeeded", [](const StationUnitView& u, bool) { return std::string(u.succeeded ? "yes" : "no"); }},
    {"reason", "Reason", [](const StationUnitView& u, bool) { return u.reason; }},
    {"operator", "Operator", [](const StationUnitView& u, bool) { return u.operatorName; }},
    {"cod_file", "COD file", [](const StationUnitView& u, bool) { return u.codFile; }},
    {"duration_ms", "Duration",
     [](const StationUnitView& u, bool html) { return html ? DurationText(u.durationMs) : std::to_string(u.durationMs); }},
    {"attempts", "Attempts", [](const StationUnitView& u, bool) { return std::to_string(u.attempts); }},
    {"report", "Report", [](const StationUnitView& u, bool) { return u.reportPath; }},
    {"log", "Log", [](const StationUnitView& u, bool) { return u.logPath; }},
};

}  // namespace

std::string DurationText(std::uint32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u s", ms / 1000, (ms % 1000) / 100);
  return text;
}

std::string StationSummaryCsv(const StationSummary& summary) {
  std::string csv;
  for (const SummaryColumn& column : kColumns) csv += (csv.empty() ? "" : ",") + std::string(column.csvName);
  csv += "\r\n";
  for (const StationUnitView& unit : summary.units) {
    std::string line;
    for (const SummaryColumn& column : kColumns) {
      line += (&column == kColumns ? "" : ",") + CsvField(column.cell(unit, false));
    }
    csv += line + "\r\n";
  }
  return csv;
}

std::string StationSummaryHtml(const StationSummary& summary, const std::string& utcText) {
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"iso-8859-1\"><title>Station " +
      HtmlEscape(utcText) + "</title></head>\n<body>\n<h1>Station " + HtmlEscape(utcText) +
      "</h1>\n<p>" + (summary.allSucceeded ? "Every unit succeeded." : "Not every unit succeeded.") +
      "</p>\n<table border=\"1\">\n<tr>";
  for (const SummaryColumn& column : kColumns) html += "<th>" + HtmlEscape(column.title) + "</th>";
  html += "</tr>\n";
  for (const StationUnitView& unit : summary.units) {
    html += "<tr>";
    for (const SummaryColumn& column : kColumns) html += "<td>" + HtmlEscape(column.cell(unit, true)) + "</td>";
    html += "</tr>\n";
  }
  return html + "</table>\n</body></html>\n";
}

void WriteStationSummary(StationSummary& summary, const std::string& rootFolder,
                         const UtcTime& time) {
  char utc[32];
  std::snprintf(utc, sizeof utc, "%04d-%02d-%02d %02d:%02d:%02d UTC", time.year, time.month,
                time.day, time.hour, time.minute, time.second);
  const std::string csv = StationSummaryCsv(summary);
  const std::string html = StationSummaryHtml(summary, utc);
  // The csv takes the name first; a station that finds it taken goes on to the next name, so
  // two stations never share one.
  for (int k = 1; k <= kStationSummaryNames; ++k) {
    const std::string stem = StationSummaryStem(rootFolder, time, k);
    bool taken = false;
    if (const Result written = WriteNewFileAtomically(stem + ".csv", csv, taken); !written) {
      if (taken) continue;
      summary.writeProblem = "Cannot write " + stem + ".csv: " + written.reason();
      return;
    }
    summary.csvPath = stem + ".csv";
    if (const Result written = WriteNewFileAtomically(stem + ".html", html, taken); !written) {
      summary.writeProblem = "Cannot write " + stem + ".html: " + written.reason();
    } else {
      summary.htmlPath = stem + ".html";
    }
    return;
  }
  summary.writeProblem = "Cannot write " + StationSummaryStem(rootFolder, time, 1) +
                         ".csv: every name up to -" + std::to_string(kStationSummaryNames) + " is taken";
}

}  // namespace velunor
