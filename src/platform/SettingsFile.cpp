#include "platform/SettingsFile.h"

#include <cstdint>
#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

namespace velunor {

namespace {

// A settings file larger than this is not ours; it reads as empty.
constexpr std::size_t kMaxSettingsFileSize = 1u << 20;
constexpr const char* kHeaderLine = "# Velunor updater settings";

// ISO 8859-1 to UTF-8: every byte is the code point of the same number.
std::string ToUtf8(const std::string& latin1) {
  std::string out;
  for (const char c : latin1) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

// UTF-8 to ISO 8859-1; nothing when the text is not valid UTF-8 (overlong forms, surrogates
// and cut sequences included). A character past U+00FF becomes "?".
std::optional<std::string> FromUtf8(const std::string& utf8) {
  std::string out;
  std::size_t k = 0;
  while (k < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[k]);
    int more = 0;
    std::uint32_t code = 0;
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++k;
      continue;
    }
    if ((b & 0xE0) == 0xC0) {
      more = 1;
      code = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      more = 2;
      code = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      more = 3;
      code = b & 0x07;
    } else {
      return std::nullopt;
    }
    if (k + static_cast<std::size_t>(more) >= utf8.size()) return std::nullopt;
    for (int m = 1; m <= more; ++m) {
      const auto next = static_cast<unsigned char>(utf8[k + static_cast<std::size_t>(m)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = code << 6 | (next & 0x3F);
    }
    constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return std::nullopt;
    }
    out += code <= 0xFF ? static_cast<char>(code) : '?';
    k += static_cast<std::size_t>(more) + 1;
  }
  return out;
}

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
  const std::string line = FromUtf8(raw).value_or(raw);   // else an ISO 8859-1 line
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
    bytes += line.isSetting ? ToUtf8(Escape(line.name) + "=" + Escape(line.value)) : line.verbatim;
    bytes += '\n';
  }
  return bytes;
}

SettingsText SettingsFile::Load() const {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return {};
  std::string bytes;
  char chunk[4096];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxSettingsFileSize) return {};
  }
  return ParseSettings(bytes);
}

std::optional<std::string> SettingsFile::Get(const std::string& name) { return Load().Get(name); }

void SettingsFile::Put(const std::string& name, const std::string& value) {
  SettingsText text = Load();
  text.Set(name, value);
  const std::size_t slash = path_.find_last_of('/');
  if (slash != std::string::npos) EnsureFolder(path_.substr(0, slash + 1));
  WriteFileAtomically(path_, FormatSettings(text));
}

}  // namespace velunor
