#include "launch/SerialLedger.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "core/FileSystemPath.h"
#include "core/TextCase.h"
#include "launch/SerialStates.h"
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

std::optional<LedgerEvent> EventOf(const std::string& word) {
  for (LedgerEvent event : {LedgerEvent::Taken, LedgerEvent::Used, LedgerEvent::Ok, LedgerEvent::Failed,
                            LedgerEvent::Freed}) {
    if (word == LedgerEventWord(event)) return event;
  }
  return std::nullopt;
}

// A tab or a line end would break the line's fields.
std::string OneField(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

const char* LedgerEventWord(LedgerEvent event) {
  switch (event) {
    case LedgerEvent::Taken: return "taken";
    case LedgerEvent::Used: return "used";
    case LedgerEvent::Ok: return "ok";
    case LedgerEvent::Failed: return "failed";
    case LedgerEvent::Freed: return "freed";
  }
  return "";
}

std::string LedgerTimeText(const UtcTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return text;
}

bool ParseSerialList(const std::string& fileText, const std::string& source,
                     std::vector<std::int32_t>& numbers, std::string& error) {
  numbers.clear();
  std::istringstream file(fileText);
  int lineNumber = 0;
  for (std::string line; std::getline(file, line);) {
    ++lineNumber;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto number = SerialOf(line);
    if (!number) {
      numbers.clear();
      error = "--serials " + source + ", line " + std::to_string(lineNumber) + ": \"" + line +
              "\" is not a number from 1 to 65535";
      return false;
    }
    numbers.push_back(*number);
  }
  if (numbers.empty()) {
    error = "--serials " + source + ": the file names no number";
    return false;
  }
  return true;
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
  std::ifstream file(FileSystemPath(given), std::ios::binary);
  if (!file) {
    error = "--serials " + text + ": neither a range FIRST-LAST nor a file that can be read";
    return false;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return ParseSerialList(bytes.str(), text, numbers, error);
}

std::vector<LedgerLine> ParseLedger(const std::string& text) {
  std::vector<LedgerLine> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    if (end == std::string::npos) break;   // a torn last line
    std::vector<std::string> fields;
    std::size_t from = at;
    for (;;) {
      const auto tab = text.find('\t', from);
      if (tab == std::string::npos || tab > end) {
        fields.push_back(text.substr(from, end - from));
        break;
      }
      fields.push_back(text.substr(from, tab - from));
      from = tab + 1;
    }
    at = end + 1;
    if (fields.size() != 4 && fields.size() != 5) continue;
    if (!fields.back().empty() && fields.back().back() == '\r') fields.back().pop_back();
    const auto number = SerialOf(fields[0]);
    const auto event = EventOf(fields[1]);
    if (!number || !event || fields[3].empty()) continue;
    LedgerLine line{*number, *event, fields[2], fields[3], fields.size() == 5 ? fields[4] : "",
                    fields.size() == 4};
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string LedgerLineText(const std::string& before, const LedgerLine& line) {
  std::string text = before.empty() || before.back() == '\n' ? "" : "\n";
  text += std::to_string(line.number) + "\t" + LedgerEventWord(line.event) + "\t" +
          OneField(line.utcTime) + "\t" + OneField(line.port) + "\t" + OneField(line.note) + "\n";
  return text;
}

SerialLedger::SerialLedger(std::string path, std::vector<std::int32_t> pool,
                           std::function<UtcTime()> utcNow)
    : path_(std::move(path)), pool_(std::move(pool)), utcNow_(std::move(utcNow)) {}

std::optional<std::int32_t> SerialLedger::Take(const std::string& port, std::int32_t instrumentSerial,
                                               std::string& problem) {
  Opened<LockedFile> file = LockedFile::Open(path_);
  std::string text;
  const Result read = file ? file->ReadAll(text) : file.result();
  if (!read) {
    problem = "the serial ledger " + path_ + " cannot be used: " + read.reason();
    return std::nullopt;
  }
  const std::string now = LedgerTimeText(utcNow_ ? utcNow_() : UtcTime{});
  const auto append = [&](const LedgerLine& line) {
    const Result appended = file->Append(LedgerLineText(text, line));
    if (appended) {
      text += LedgerLineText(text, line);
      return true;
    }
    problem = "the serial ledger " + path_ + " cannot be written: " + appended.reason();
    return false;
  };
  const auto standings = SerialStandings(ParseLedger(text));
  std::optional<std::int32_t> chosen;
  for (const SerialStanding& kept : KeptNumbers(standings)) {
    if (kept.port != port) continue;
    if (kept.number == instrumentSerial) {
      // The instrument holds the number already: a program carrying it reached it.
      if (!append({kept.number, LedgerEvent::Used, now, port,
                   "the instrument on this port already carries it"})) {
        return std::nullopt;
      }
      continue;
    }
    chosen = kept.number;
    break;
  }
  for (std::size_t k = 0; !chosen && k < pool_.size(); ++k) {
    const SerialState state = StandingOf(standings, pool_[k]).state;
    if (state == SerialState::NeverGiven || state == SerialState::Free) chosen = pool_[k];
  }
  if (!chosen) {
    const std::string held = HeldNumbersText(KeptNumbers(SerialStandings(ParseLedger(text))));
    problem = "no serial number of --serials is left (each is kept or used; see " + path_ + ")" +
              (held.empty() ? "" : "; " + held);
    return std::nullopt;
  }
  if (!append({*chosen, LedgerEvent::Taken, now, port, ""})) return std::nullopt;
  return chosen;
}

bool SerialLedger::Record(std::int32_t number, LedgerEvent event, const std::string& port,
                          std::string& problem, const std::string& note) {
  Opened<LockedFile> file = LockedFile::Open(path_);
  std::string text;
  const Result read = file ? file->ReadAll(text) : file.result();
  if (!read) {
    problem = "the serial ledger " + path_ + " cannot be used: " + read.reason();
    return false;
  }
  const LedgerLine line{number, event, LedgerTimeText(utcNow_ ? utcNow_() : UtcTime{}), port, note};
  if (const Result appended = file->Append(LedgerLineText(text, line)); !appended) {
    problem = "the serial ledger " + path_ + " cannot be written: " + appended.reason();
    return false;
  }
  return true;
}

}  // namespace velunor
