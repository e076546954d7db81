// src/log/LogKeys.h
//
// The command keys of LogEvent: a key spelled exactly as one of these drives the main
// window or the report instead of being a label, so every caller and LogEvent itself use
// these names, never the bare words. A misspelt key would silently become a log label.
#pragma once

#include <string_view>

namespace velunor::key {

// Shown in the main window, and logged as labels are.
inline constexpr const char* kMessage = "Message";           // the status line
inline constexpr const char* kTitle = "Title";               // the heading

// Move the progress bar; nothing is logged.
inline constexpr const char* kSetProgress = "Set Progress";  // to the value
inline constexpr const char* kProgress = "Progress";         // on by the value

// Fragments of the report body; nothing is logged.
inline constexpr const char* kHeader3 = "Header3";
inline constexpr const char* kTag = "Tag";                   // raw markup
inline constexpr const char* kComment = "Comment";           // a hidden note
inline constexpr const char* kTable = "Table";               // the parameter table's head
inline constexpr const char* kEndTable = "EndTable";
inline constexpr const char* kBr = "BR";
inline constexpr const char* kRow = "Row";
inline constexpr const char* kEndRow = "EndRow";
inline constexpr const char* kCell = "Cell";

// The line of a run a signal interrupted: once the line is cut, the log takes only this one
// (what the roads then log of the cut line never happened on it).
inline constexpr const char* kInterrupted = "Interrupted";

// The forms with the report prefix, as the report code writes them. Before a report
// fragment key the prefix changes nothing; before "Message" it also adds a report entry.
inline constexpr const char* kReportMessage = "@Message";
inline constexpr const char* kReportHeader3 = "@Header3";
inline constexpr const char* kReportTag = "@Tag";
inline constexpr const char* kReportComment = "@Comment";
inline constexpr const char* kReportTable = "@Table";
inline constexpr const char* kReportEndTable = "@EndTable";
inline constexpr const char* kReportRow = "@Row";
inline constexpr const char* kReportEndRow = "@EndRow";
inline constexpr const char* kReportCell = "@Cell";

// True when `prefixed` is "@" followed by `bare`.
constexpr bool IsReportFormOf(std::string_view prefixed, std::string_view bare) {
  return prefixed.size() == bare.size() + 1 && prefixed.front() == '@' &&
         prefixed.substr(1) == bare;
}

static_assert(IsReportFormOf(kReportMessage, kMessage));
static_assert(IsReportFormOf(kReportHeader3, kHeader3));
static_assert(IsReportFormOf(kReportTag, kTag));
static_assert(IsReportFormOf(kReportComment, kComment));
static_assert(IsReportFormOf(kReportTable, kTable));
static_assert(IsReportFormOf(kReportEndTable, kEndTable));
static_assert(IsReportFormOf(kReportRow, kRow));
static_assert(IsReportFormOf(kReportEndRow, kEndRow));
static_assert(IsReportFormOf(kReportCell, kCell));

}  // namespace velunor::key
