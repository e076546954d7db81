// src/log/EventLog.h
//
// LogEvent is the one sink of every status message, progress step, report entry and log
// line. Its key is a label or one of the command keys of log/LogKeys.h ("Message",
// "Title", "Header3", "Tag", "Comment", "Table", "EndTable", "BR", "Row", "EndRow",
// "Cell", "Set Progress", "Progress"); "@" and "@@" before a key make a report entry.
// With value -1 the text is a string; with another value and a text, the text is a block
// of that many bytes; without a text the value itself is shown. Levels 0 and 1 are
// counted in errorCount and warningCount. It never fails towards its caller and never
// changes the caller's text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/Platform.h"

namespace velunor {

struct Session;
struct SessionState;

enum EventLevel : int {
  EV_ERROR = 0,
  EV_WARNING = 1,
  EV_INFO = 2,
  EV_RECEIVE = 3,
  EV_SEND = 4,
  EV_DETAIL = 5,
};

// The absent text: LogEvent(session, EV_INFO, key::kProgress, kNoText, 2).
inline constexpr std::nullopt_t kNoText = std::nullopt;

void LogEvent(Session& session, int level, std::string_view key,
              std::optional<std::string_view> text, std::int32_t value = -1);

// A block of bytes as the text, its size as the value.
void LogEvent(Session& session, int level, std::string_view key,
              std::span<const std::uint8_t> bytes);

// The report entry of an "@" event alone, with no log line: "KEY - VALUE <br>" ("KEY - VALUE "
// continuing the line).
void AppendReportEntry(SessionState& state, std::string_view key, const std::string& reportValue,
                       bool continuesLine = false);

// Closes the log file; the next event written opens it again in append mode.
void CloseLogFile(Session& session);

// Path of the log file: "updater.log" (state.report.logFileName) in the system root
// folder. A run's first line is preceded by its header (SessionState's logRunHeader, see LogRunHeader). A log that has
// reached 4 MiB when it is opened is renamed updater.log.1, replacing an older one.
std::string LogFilePath(const Session& session);

inline constexpr std::uintmax_t kLogRotateBytes = 4u * 1024u * 1024u;

// "=== 2026-12-21 21:14:25 UTC, version 4.7.0.0: velunor-updater-cli --port /dev/ttyUSB0
// --log": the run's start, the program's version and its command line.
std::string LogRunHeader(const UtcTime& started, const std::string& commandLine);

}  // namespace velunor
