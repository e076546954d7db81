#include "platform/SettingsFile.h"

#include <fstream>
#include <iterator>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

namespace velunor {

namespace {

// A settings file larger than this is not ours; it reads as empty.
constexpr std::size_t kMaxSettingsFileSize = 1u << 20;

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

}  // namespace

std::string FormatSettings(const std::map<std::string, std::string>& values) {
  std::string text = "# Velunor updater settings\n";
  for (const auto& [name, value] : values) text += Escape(name) + "=" + Escape(value) + "\n";
  return text;
}

std::optional<std::map<std::string, std::string>> ParseSettings(const std::string& text) {
  std::map<std::string, std::string> values;
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    const std::string line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    if (line.empty() || line[0] == '#') continue;
    std::size_t at = 0;
    std::string name;
    std::string value;
    if (!Unescape(line, at, '=', name) || at >= line.size()) return std::nullopt;
    ++at;
    if (!Unescape(line, at, 0, value)) return std::nullopt;
    values[name] = value;
  }
  return values;
}

std::map<std::string, std::string> SettingsFile::Load() const {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return {};
  std::string text;
  char chunk[4096];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxSettingsFileSize) return {};
  }
  return ParseSettings(text).value_or(std::map<std::string, std::string>{});
}

std::optional<std::string> SettingsFile::Get(const std::string& name) {
  auto values = Load();
  auto found = values.find(name);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

void SettingsFile::Put(const std::string& name, const std::string& value) {
  auto values = Load();
  values[name] = value;
  const std::size_t slash = path_.find_last_of('/');
  if (slash != std::string::npos) EnsureFolder(path_.substr(0, slash + 1));
  WriteFileAtomically(path_, FormatSettings(values));
}

}  // namespace velunor
