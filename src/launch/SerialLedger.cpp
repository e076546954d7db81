#include "launch/SerialLedger.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "core/FileSystemPath.h"
#include "core/TextCase.h"
#include "platform/LockedFile.h"

namespace velunor {

namespace {

// A whole decimal number in 1..65535; nothing otherwise.
std::optional<std::int32_t> SerialOf(const std::string& text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  const long value = std::stol(text);
  if (value < kLowestAllottedSerial || value > kHighestAllottedSerial) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

bool IsRange(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789- ") == std::string::npos &&
         std::isdigit(static_cast<unsigned char>(text.front()));
}

std::string UtcText(const UtcTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return text;
}

std::optional<LedgerEvent> EventOf(const std::string& word) {
  for (LedgerEvent event : {LedgerEvent::Taken, LedgerEvent::Ok, LedgerEvent::Failed, LedgerEvent::Freed}) {
    if (word == LedgerEventWord(event)) return event;
  }
  return std::nullopt;
}

// A line begins on a line of its own, whatever a crash left at the end of the file.
std::string LineAfter(const std::string& before, const LedgerLine& line) {
  std::string text = before.empty() || before.back() == '\n' ? "" : "\n";
  std::string port = line.port;   // a tab or a line end would break the line's fields
  for (char& c : port) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  text += std::to_string(line.number) + "\t" + LedgerEventWord(line.event) + "\t" + line.utcTime +
          "\t" + port + "\n";
  return text;
}

}  // namespace

const char* LedgerEventWord(LedgerEvent event) {
  switch (event) {
    case LedgerEvent::Taken: return "taken";
    case LedgerEvent::Ok: return "ok";
    case LedgerEvent::Failed: return "failed";
    case LedgerEvent::Freed: return "freed";
  }
  return "";
}

bool ParseSerialSource(const std::string& text, std::vector<std::int32_t>& numbers,
                       std::string& error) {
  numbers.clear();
  const std::string given = Trim(text);
  if (IsRange(given)) {
    const auto dash = given.find('-');
    const auto first = SerialOf(Trim(given.substr(0, dash)));
    const auto last = dash == std::string::npos ? first : SerialOf(Trim(given.substr(dash + 1)));
    if (!first || !last) {
      error = "--serials " + text + ": numbers from 1 to 65535, as FIRST-LAST";
      return false;
    }
    if (*last < *first) {
      error = "--serials " + text + ": the range runs backwards";
      return false;
    }
    for (std::int32_t n = *first; n <= *last; ++n) numbers.push_back(n);
    return true;
  }
  std::ifstream file(FileSystemPath(given));
  if (!file) {
    error = "--serials " + text + ": neither a range FIRST-LAST nor a file that can be read";
    return false;
  }
  int lineNumber = 0;
  for (std::string line; std::getline(file, line);) {
    ++lineNumber;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto number = SerialOf(line);
    if (!number) {
      error = "--serials " + text + ", line " + std::to_string(lineNumber) + ": \"" + line +
              "\" is not a number from 1 to 65535";
      return false;
    }
    numbers.push_back(*number);
  }
  if (numbers.empty()) {
    error = "--serials " + text + ": the file names no number";
    return false;
  }
  return true;
}

std::vector<LedgerLine> ParseLedger(const std::string& text) {
  std::vector<LedgerLine> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    if (end == std::string::npos) break;   // a torn last line
    std::vector<std::string> fields;
    std::istringstream words(text.substr(at, end - at));
    for (std::string field; std::getline(words, field, '\t');) fields.push_back(field);
    at = end + 1;
    if (fields.size() != 4) continue;
    const auto number = SerialOf(fields[0]);
    const auto event = EventOf(fields[1]);
    if (!number || !event || fields[3].empty()) continue;
    lines.push_back({*number, *event, fields[2], fields[3]});
  }
  return lines;
}

SerialLedger::SerialLedger(std::string path, std::vector<std::int32_t> pool,
                           std::function<UtcTime()> utcNow)
    : path_(std::move(path)), pool_(std::move(pool)), utcNow_(std::move(utcNow)) {}

std::optional<std::int32_t> SerialLedger::Take(const std::string& port, std::string& problem) {
  Opened<LockedFile> file = LockedFile::Open(path_);
  std::string text;
  const Result read = file ? file->ReadAll(text) : file.result();
  if (!read) {
    problem = "the serial ledger " + path_ + " cannot be used: " + read.reason();
    return std::nullopt;
  }
  std::map<std::int32_t, LedgerLine> last;
  for (const LedgerLine& line : ParseLedger(text)) last[line.number] = line;
  std::optional<std::int32_t> chosen;
  for (const auto& [number, line] : last) {
    const bool kept = line.event == LedgerEvent::Taken || line.event == LedgerEvent::Failed;
    if (kept && line.port == port) {
      chosen = number;
      break;
    }
  }
  for (std::size_t k = 0; !chosen && k < pool_.size(); ++k) {
    const auto found = last.find(pool_[k]);
    if (found == last.end() || found->second.event == LedgerEvent::Freed) chosen = pool_[k];
  }
  if (!chosen) {
    problem = "no serial number of --serials is left (each is taken, kept or used; see " +
              path_ + ")";
    return std::nullopt;
  }
  const LedgerLine taken{*chosen, LedgerEvent::Taken, UtcText(utcNow_ ? utcNow_() : UtcTime{}), port};
  if (const Result appended = file->Append(LineAfter(text, taken)); !appended) {
    problem = "the serial ledger " + path_ + " cannot be written: " + appended.reason();
    return std::nullopt;
  }
  return chosen;
}

bool SerialLedger::Record(std::int32_t number, LedgerEvent event, const std::string& port,
                          std::string& problem) {
  Opened<LockedFile> file = LockedFile::Open(path_);
  std::string text;
  const Result read = file ? file->ReadAll(text) : file.result();
  if (!read) {
    problem = "the serial ledger " + path_ + " cannot be used: " + read.reason();
    return false;
  }
  const LedgerLine line{number, event, UtcText(utcNow_ ? utcNow_() : UtcTime{}), port};
  if (const Result appended = file->Append(LineAfter(text, line)); !appended) {
    problem = "the serial ledger " + path_ + " cannot be written: " + appended.reason();
    return false;
  }
  return true;
}

}  // namespace velunor
