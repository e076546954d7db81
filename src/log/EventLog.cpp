#include "log/EventLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/ControlIds.h"
#include "core/FileSystemPath.h"
#include "core/Session.h"
#include "core/ShownPaths.h"
#include "core/TypedText.h"
#include "core/Version.h"
#include "log/HtmlText.h"
#include "log/LogKeys.h"

namespace velunor {

namespace {

constexpr std::size_t kValueTextCapacity = 19999;
constexpr std::size_t kLineCapacity = 19999;
constexpr std::size_t kReportEntryCapacity = 1023;
constexpr int kDumpLimit = 100;
// Room for the longest line, its line end (CR LF in a Windows text file) and the end of a
// torn line before it.
constexpr std::size_t kLogBufferSize = kLineCapacity + 8;

constexpr const char* kParameterTableHead =
    "<table width=\"90%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\"> \r"
    "<tr> \r"
    "  <td> \r"
    "    <div align=\"center\"><b>Parameter</b></div> \r"
    "  </td> \r"
    "  <td>  \r"
    "    <div align=\"center\"><b>Written Value</b></div> \r"
    "  </td> \r"
    "  <td>  \r"
    "     <div align=\"center\"><b>Default Value</b></div> \r"
    "   </td> \r"
    " </tr> \r";

bool Printable(unsigned char c) { return c >= 0x20 && c < 0x80; }

constexpr std::string_view kBoldOpen = "<b>";
constexpr std::string_view kBoldClose = "</b>";
constexpr std::string_view kBoldCellEnd = "</b> </td>  ";

bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void AppendToReport(SessionState& state, std::string_view fragment) {
  const std::size_t room = kReportBodyCapacity - std::min(kReportBodyCapacity, state.report.ReportBody.size());
  state.report.ReportBody.append(fragment.substr(0, room));
}

// A report entry keeps a text's ISO 8859-1 letters (the operator "J\xF6rg M\xFCller", the
// report's own encoding) and its characters past them (core/TypedText.h, written as
// character references by HtmlEscape); the log line shows every byte past ASCII as ".", as
// it always has.
std::string ValueText(std::optional<std::string_view> text, std::int32_t value,
                      bool lettersKept = false) {
  std::string out;
  if (value == -1 && text && lettersKept) {
    for (const char32_t character : TextCharacters(text->substr(0, kValueTextCapacity))) {
      if (character > 0xFF) {
        out += Utf8Of(character);
      } else {
        const auto byte = static_cast<unsigned char>(character);
        out += Printable(byte) || byte >= 0xA0 ? static_cast<char>(byte) : '.';
      }
    }
    return out;
  }
  if (value == -1) {
    if (!text) return "-1";
    out.assign(text->substr(0, kValueTextCapacity));
    for (char& c : out) {
      const auto byte = static_cast<unsigned char>(c);
      if (!Printable(byte) && !(lettersKept && byte >= 0xA0)) c = '.';
    }
    return out;
  }
  if (!text) return std::to_string(value);
  const int count = std::clamp<int>(value, 0, std::min<int>(kDumpLimit, static_cast<int>(text->size())));
  char hex[4];
  for (int k = 0; k < count; ++k) {
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>((*text)[k]));
    out += hex;
  }
  out += "  | ";
  for (int k = 0; k < count; ++k) {
    const auto c = static_cast<unsigned char>((*text)[k]);
    out += Printable(c) ? static_cast<char>(c) : '.';
  }
  return out;
}

// Runs a command key; true when the event ends with it.
bool RunCommandKey(Session& session, std::string_view key, std::optional<std::string_view> text,
                   std::int32_t value) {
  SessionState& state = session.state;
  Desktop& desktop = session.desktop();
  const std::string_view textOrEmpty = text.value_or(std::string_view());
  if (key == key::kMessage) {
    state.report.statusText = std::string(textOrEmpty);
    desktop.SetElementText(ctl::kStatusLine, textOrEmpty);
    return false;
  }
  if (key == key::kTitle) {
    desktop.SetElementText(ctl::kHeading, textOrEmpty);
    return false;
  }
  if (key == key::kHeader3) {
    AppendToReport(state, "<h3> " + HtmlEscape(textOrEmpty) + " </h3>\r");
  } else if (key == key::kTag) {
    // The closing tag of a bold cell is already inside the cell (below).
    if (textOrEmpty == kBoldClose && EndsWith(state.report.ReportBody, kBoldCellEnd)) return false;
    AppendToReport(state, textOrEmpty);
  } else if (key == key::kComment) {
    AppendToReport(state, "<!-- " + HtmlCommentText(textOrEmpty) + " -->");
  } else if (key == key::kTable) {
    AppendToReport(state, kParameterTableHead);
  } else if (key == key::kEndTable) {
    AppendToReport(state, "</table>");
  } else if (key == key::kBr) {
    AppendToReport(state, "<br>\r");
  } else if (key == key::kRow) {
    AppendToReport(state, "<tr> ");
  } else if (key == key::kEndRow) {
    AppendToReport(state, "</tr>\r");
  } else if (key == key::kCell) {
    // A cell that follows "<b>" takes the bold inside itself, "<td> <b>150</b> </td>": a
    // browser moves markup that stands between the cells of a row out of the table, and the
    // changed value would show in normal weight.
    if (EndsWith(state.report.ReportBody, kBoldOpen)) {
      state.report.ReportBody.resize(state.report.ReportBody.size() - kBoldOpen.size());
      AppendToReport(state, "  <td> <b>" + HtmlEscape(textOrEmpty) + std::string(kBoldCellEnd));
    } else {
      AppendToReport(state, "  <td> " + HtmlEscape(textOrEmpty) + " </td>  ");
    }
  } else if (key == key::kSetProgress) {
    state.report.progressPosition = value;
    desktop.SetProgressPosition(state.report.progressPosition);
  } else if (key == key::kProgress) {
    state.report.progressPosition += value;
    desktop.SetProgressPosition(state.report.progressPosition);
  } else {
    return false;
  }
  return true;
}

// A log that has reached kLogRotateBytes becomes updater.log.1 (an older one is dropped)
// before it is opened again, so the file a maintainer is sent stays small.
void RotateLogIfFull(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(FileSystemPath(path), error);
  if (error || size < kLogRotateBytes) return;
  const std::filesystem::path older = FileSystemPath(path + ".1");
  std::filesystem::remove(older, error);
  std::filesystem::rename(FileSystemPath(path), older, error);
}

// True when the file exists, is not empty and its last byte is not a line feed: a run
// killed while writing left a line without its end.
bool EndsInsideALine(const std::string& path) {
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) return false;
  bool inside = false;
  if (std::fseek(file, -1, SEEK_END) == 0) inside = std::fgetc(file) != '\n';
  std::fclose(file);
  return inside;
}

// Each line reaches the file whole, in one write of the stream's buffer (which holds the
// longest line), so a killed run loses at most the line it was writing; a run's first line
// begins on a line of its own after a torn one.
void WriteLogLine(Session& session, const std::string& line) {
  SessionState& state = session.state;
  if (state.report.logStream == nullptr) {
    const Result folder = EnsureFolderOrSay(session.files, session.platform.rootFolder);
    std::string reason = folder.reason();
    bool tornLine = false;
    if (folder) {
      const std::string path = LogFilePath(session);
      // A link in the log's place is never written through: the file it names stays as it is.
      if (session.files.IsLink(path)) {
        reason = path + ": " + kLinkRefusedText;
      } else {
        RotateLogIfFull(path);
        tornLine = EndsInsideALine(path);
        state.report.logStream = OpenFile(path, "a");
        if (state.report.logStream == nullptr) reason = path + ": " + std::strerror(errno);
      }
    }
    if (state.report.logStream == nullptr) {
      NoteFileProblem(state, "log (" + reason + ")");
      return;
    }
    std::setvbuf(state.report.logStream, nullptr, _IOFBF, kLogBufferSize);
    if (tornLine) std::fputc('\n', state.report.logStream);
  }
  if (!state.report.logRunHeader.empty()) {
    std::fputs(state.report.logRunHeader.c_str(), state.report.logStream);
    std::fputc('\n', state.report.logStream);
    state.report.logRunHeader.clear();
  }
  std::fputs(line.c_str(), state.report.logStream);
  std::fputc('\n', state.report.logStream);
  std::fflush(state.report.logStream);
}

}  // namespace

std::string LogFilePath(const Session& session) { return session.RootFile(session.state.report.logFileName); }

std::string LogRunHeader(const UtcTime& started, const std::string& commandLine) {
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d UTC", started.year,
                started.month, started.day, started.hour, started.minute, started.second);
  return "=== " + std::string(stamp) + ", version " + GetVersionString() + ": " + commandLine;
}

void AppendReportEntry(SessionState& state, std::string_view key, const std::string& reportValue,
                       bool continuesLine) {
  const std::string escapedKey = HtmlEscape(key);
  const std::string escapedValue = HtmlEscape(reportValue);
  std::string entry;
  if (continuesLine) {
    entry = reportValue.empty() ? escapedKey : escapedKey + " - " + escapedValue + " ";
  } else {
    entry = reportValue.empty() ? escapedKey + " <br> \r "
                                : escapedKey + " - " + escapedValue + " <br> \r ";
  }
  if (entry.size() > kReportEntryCapacity) entry.resize(kReportEntryCapacity);
  AppendToReport(state, entry);
}

void LogEvent(Session& session, int level, std::string_view key,
              std::optional<std::string_view> text, std::int32_t value) {
  SessionState& state = session.state;

  // 0. Paths as the platform shows them (a byte dump stays as it is).
  std::string shown;
  if (text && value == -1 && session.platform.shownPathSeparator == '\\') {
    shown = WithBackslashPaths(*text);
    text = shown;
  }

  // 1. Prefixes.
  bool reportEntry = false;
  bool continuesLine = false;
  if (!key.empty() && key.front() == '@') {
    reportEntry = true;
    key.remove_prefix(1);
    if (!key.empty() && key.front() == '@') {
      continuesLine = true;
      key.remove_prefix(1);
    }
  }

  // 2. Command keys.
  if (RunCommandKey(session, key, text, value)) return;

  // 3. Mark; the events that carry E and ! are the ones counted.
  char mark = ' ';
  if (level == EV_ERROR) {
    mark = 'E';
    ++state.readings.errorCount;
  } else if (level == EV_WARNING) {
    mark = '!';
    ++state.readings.warningCount;
  }

  // 4. Value text.
  const std::string valueText = ValueText(text, value);

  // 5. Status line.
  if (level == EV_ERROR) {
    std::string status = std::string(key) + " - " + valueText;
    if (status.size() > kLineCapacity) status.resize(kLineCapacity);
    state.report.statusText = status;
    session.desktop().SetElementText(ctl::kStatusLine, status);
  }

  // 6. Report entry.
  if (reportEntry) AppendReportEntry(state, key, ValueText(text, value, true), continuesLine);

  // 7. and 8. Log line and log file; of an interrupted run, only the line that says so.
  if (!state.options.logToFile && !session.logWatcher) return;
  if (session.Interrupted() && key != key::kInterrupted) return;
  char head[48];
  std::snprintf(head, sizeof head, "%c %u ", mark, session.clock.WallTickCount());
  std::string line = head;
  line += key;
  if (key.size() < 28) line.append(28 - key.size(), ' ');
  line += " - ";
  line += valueText;
  if (line.size() > kLineCapacity) line.resize(kLineCapacity);
  if (session.logWatcher) session.logWatcher(line);
  if (state.options.logToFile) WriteLogLine(session, line);
}

void LogEvent(Session& session, int level, std::string_view key,
              std::span<const std::uint8_t> bytes) {
  LogEvent(session, level, key,
           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
           static_cast<std::int32_t>(bytes.size()));
}

void CloseLogFile(Session& session) {
  if (session.state.report.logStream != nullptr) {
    std::fclose(session.state.report.logStream);
    session.state.report.logStream = nullptr;
  }
}

}  // namespace velunor
