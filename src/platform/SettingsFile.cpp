#include "platform/SettingsFile.h"

#include <cstdint>

#include "core/Latin1.h"
#include "core/TypedText.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/SettingsFileAccess.h"

namespace velunor {

namespace {

// A settings file larger than this is not ours; it reads as empty.
constexpr std::size_t kMaxSettingsFileSize = 1u << 20;
constexpr const char* kHeaderLine = "# Velunor updater settings";

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '=': out += "\\="; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Reads one escaped field up to an unescaped stop character (or the end when stop is 0).
// Gives false on a bad escape or a byte that cannot stand in the file.
bool Unescape(const std::string& line, std::size_t& at, char stop, std::string& out) {
  while (at < line.size()) {
    const char c = line[at];
    if (c == '\0' || c == '\r') return false;
    if (stop != 0 && c == stop) return true;
    if (c == '\\') {
      if (at + 1 >= line.size()) return false;
      const char next = line[at + 1];
      switch (next) {
        case '\\': out += '\\'; break;
        case '=': out += '='; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
      }
      at += 2;
      continue;
    }
    out += c;
    ++at;
  }
  return stop == 0;
}

// One line without its line end: a setting, or nothing.
std::optional<SettingsText::Line> ParseLine(const std::string& raw) {
  if (raw.empty() || raw[0] == '#') return std::nullopt;
  // A UTF-8 line, else an ISO 8859-1 one (of an older file), each taken as the text it
  // holds: an ISO 8859-1 "Ã¼" stays those two characters.
  const std::string line = TextFromUtf8(StrictUtf8ToLatin1(raw) ? raw : Latin1ToUtf8(raw));
  std::size_t at = 0;
  SettingsText::Line setting;
  setting.isSetting = true;
  if (!Unescape(line, at, '=', setting.name) || at >= line.size()) return std::nullopt;
  ++at;
  if (!Unescape(line, at, 0, setting.value)) return std::nullopt;
  return setting;
}

}  // namespace

std::optional<std::string> SettingsText::Get(const std::string& name) const {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->isSetting && line->name == name) return line->value;
  }
  return std::nullopt;
}

void SettingsText::Set(const std::string& name, const std::string& value) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->isSetting && line->name == name) {
      line->value = value;
      return;
    }
  }
  if (lines.empty()) lines.push_back({false, {}, {}, kHeaderLine});
  lines.push_back({true, name, value, {}});
}

std::map<std::string, std::string> SettingsText::Values() const {
  std::map<std::string, std::string> values;
  for (const Line& line : lines) {
    if (line.isSetting) values[line.name] = line.value;
  }
  return values;
}

SettingsText ParseSettings(const std::string& fileBytes) {
  SettingsText text;
  std::size_t lineStart = 0;
  while (lineStart < fileBytes.size()) {
    std::size_t lineEnd = fileBytes.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = fileBytes.size();
    std::string raw = fileBytes.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    // A CR LF line end; a CR inside a line is never ours (values escape it).
    const bool crLf = !raw.empty() && raw.back() == '\r';
    const auto setting = ParseLine(crLf ? raw.substr(0, raw.size() - 1) : raw);
    if (setting) {
      text.lines.push_back(*setting);
    } else {
      text.lines.push_back({false, {}, {}, std::move(raw)});
    }
  }
  return text;
}

std::string FormatSettings(const SettingsText& text) {
  std::string bytes;
  for (const SettingsText::Line& line : text.lines) {
    bytes += line.isSetting ? TextToUtf8(Escape(line.name) + "=" + Escape(line.value)) : line.verbatim;
    bytes += '\n';
  }
  return bytes;
}

SettingsFileContents SettingsFile::Read() {
  SettingsFileContents contents = ReadSettingsFile(path_, kMaxSettingsFileSize);
  problem_ = contents.problem;
  return contents;
}

std::optional<std::string> SettingsFile::Get(const std::string& name) {
  return ParseSettings(Read().bytes).Get(name);
}

void SettingsFile::Put(const std::string& name, const std::string& value) {
  const SettingsFileContents contents = Read();
  writeProblem_.clear();
  if (!contents.mayReplace) {   // the problem says why
    writeProblem_ = problem_;
    return;
  }
  SettingsText text = ParseSettings(contents.bytes);
  text.Set(name, value);
  const std::size_t slash = path_.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  if (!folder.empty()) EnsureFolder(folder);
  // A write killed midway leaves its temporary file; this write clears such leftovers away.
  const std::string fileName = path_.substr(folder.size());
  RemoveStaleTemporaryFiles(folder, [&fileName](std::string_view target) { return target == fileName; });
  std::string problem;
  if (!ReplaceSettingsFile(path_, FormatSettings(text), contents.mode, problem)) {
    problem_ = problem;
    writeProblem_ = problem;
  }
}

}  // namespace velunor
