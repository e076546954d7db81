// tools/catalog/MakeCatalog.cpp
//
// Compiles the operator's texts into the programs: reads the template of the catalog (every
// text keyed by its msgctxt, its English source in msgid) and each language's .po file, and
// writes one C++ source with a table of every key, its English text, its translations and a
// pseudo-language made from the English. The texts are stored in ISO 8859-1, the system's
// one-byte encoding, so a translation holding a character outside it is refused, as is a
// key given twice, a template entry without a key or a translation whose named placeholders
// ({serial}) differ from its English. A fuzzy or empty translation, or one made for another
// English text, is left out: the program shows that text in English.
//
//   velunor-make-catalog OUT.cpp TEMPLATE.pot de=de.po
//
// Runs on the build machine; it uses the standard library only.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PoEntry {
  std::string context;
  std::string id;
  std::string text;
  bool fuzzy = false;
  int line = 0;
};

struct Problems {
  std::vector<std::string> lines;
  void Add(const std::string& file, int line, const std::string& what) {
    lines.push_back(file + ":" + std::to_string(line) + ": " + what);
  }
};

// The text between the quotes of a .po string line, its escapes undone.
bool Unquote(const std::string& line, std::size_t from, std::string& out) {
  const std::size_t open = line.find('"', from);
  const std::size_t close = line.rfind('"');
  if (open == std::string::npos || close <= open) return false;
  for (std::size_t k = open + 1; k < close; ++k) {
    char c = line[k];
    if (c == '\\' && k + 1 < close) {
      const char e = line[++k];
      switch (e) {
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case '"': c = '"'; break;
        case '\\': c = '\\'; break;
        default: return false;
      }
    }
    out += c;
  }
  return true;
}

std::vector<PoEntry> ReadPo(const std::string& path, Problems& problems) {
  std::ifstream in(path, std::ios::binary);
  std::vector<PoEntry> entries;
  if (!in) {
    problems.Add(path, 0, "cannot be read");
    return entries;
  }
  PoEntry current;
  bool any = false;
  std::string* target = nullptr;
  bool fuzzyNext = false;
  bool sawText = false;
  auto finish = [&] {
    if (any) entries.push_back(current);
    current = PoEntry();
    any = false;
    sawText = false;
    target = nullptr;
  };
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#,", 0) == 0) {
      if (any) finish();
      if (line.find("fuzzy") != std::string::npos) fuzzyNext = true;
      continue;
    }
    if (line.empty() || line[0] == '#') {
      if (line.empty() && any) finish();
      continue;
    }
    auto start = [&](std::string* field, std::size_t keyLength) {
      // A msgctxt begins an entry; so does a msgid that follows a finished one.
      if (any && (field == &current.context || (field == &current.id && sawText))) finish();
      if (field == &current.text) sawText = true;
      if (!any) {
        current.line = number;
        current.fuzzy = fuzzyNext;
        fuzzyNext = false;
      }
      any = true;
      target = field;
      if (!Unquote(line, keyLength, *field)) problems.Add(path, number, "a string that does not parse");
    };
    if (line.rfind("msgctxt ", 0) == 0) {
      start(&current.context, 8);
    } else if (line.rfind("msgid_plural", 0) == 0) {
      problems.Add(path, number, "plural forms are not used by this catalog");
    } else if (line.rfind("msgid ", 0) == 0) {
      start(&current.id, 6);
    } else if (line.rfind("msgstr ", 0) == 0) {
      start(&current.text, 7);
    } else if (line[0] == '"' && target) {
      if (!Unquote(line, 0, *target)) problems.Add(path, number, "a string that does not parse");
    } else {
      problems.Add(path, number, "a line this catalog does not know");
    }
  }
  finish();
  // The header entry (empty msgid) names the file's charset; it is no text.
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const PoEntry& e) { return e.id.empty(); }),
                entries.end());
  return entries;
}

// UTF-8 to ISO 8859-1; false when a character has no byte there.
bool ToLatin1(const std::string& utf8, std::string& out) {
  for (std::size_t k = 0; k < utf8.size(); ++k) {
    const auto c = static_cast<unsigned char>(utf8[k]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && k + 1 < utf8.size() &&
               (static_cast<unsigned char>(utf8[k + 1]) & 0xC0) == 0x80) {
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[k + 1]) & 0x3F));
      ++k;
    } else {
      return false;
    }
  }
  return true;
}

// True when two or more bytes of `latin1` read as one UTF-8 sequence: the system reads such
// bytes back as that one character (a typed name keeps a character past ISO 8859-1 so), so
// a text must not hold them.
bool ReadsAsUtf8(const std::string& latin1) {
  for (std::size_t k = 0; k + 1 < latin1.size(); ++k) {
    const auto lead = static_cast<unsigned char>(latin1[k]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                                     ? 4
                                                                                                  : 0;
    if (length == 0 || k + length > latin1.size()) continue;
    bool sequence = true;
    for (std::size_t n = 1; n < length; ++n) {
      sequence = sequence && (static_cast<unsigned char>(latin1[k + n]) & 0xC0) == 0x80;
    }
    if (sequence) return true;
  }
  return false;
}

std::multiset<std::string> Placeholders(const std::string& text) {
  std::multiset<std::string> names;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '{') continue;
    const std::size_t close = text.find('}', k);
    if (close == std::string::npos) break;
    names.insert(text.substr(k + 1, close - k - 1));
    k = close;
  }
  return names;
}

// The pseudo-language: each line accented and lengthened by 40 %, between brackets, so a
// label that clips or overlaps shows it. Placeholders, mnemonics and line ends stay.
std::string Pseudo(const std::string& latin1) {
  static const std::map<char, unsigned char> kAccent = {
      {'a', 0xE1}, {'e', 0xE9}, {'i', 0xED}, {'o', 0xF6}, {'u', 0xFC}, {'y', 0xFD},
      {'c', 0xE7}, {'n', 0xF1}, {'A', 0xC1}, {'E', 0xC9}, {'I', 0xCD}, {'O', 0xD6},
      {'U', 0xDC}, {'C', 0xC7}, {'N', 0xD1}, {'s', 0xDF}};
  std::string out;
  std::string line;
  auto flush = [&] {
    if (line.empty()) return;
    std::size_t shown = 0;
    std::string accented;
    bool inName = false;
    for (char c : line) {
      if (c == '{') inName = true;
      if (!inName && c != '&') ++shown;
      const auto found = kAccent.find(c);
      accented += (!inName && found != kAccent.end()) ? static_cast<char>(found->second) : c;
      if (c == '}') inName = false;
    }
    const std::size_t longer = (shown * 4 + 9) / 10;   // 40 %, rounded up
    out += '[';
    out += accented;
    out.append(longer > 2 ? longer - 2 : 0, '~');
    out += ']';
    line.clear();
  };
  for (char c : latin1) {
    if (c == '\r' || c == '\n') {
      flush();
      out += c;
    } else {
      line += c;
    }
  }
  flush();
  return out;
}

std::string CppString(const std::string& bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      out += ch;
    } else {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: velunor-make-catalog OUT.cpp TEMPLATE.pot [LANG=FILE.po ...]\n";
    return 2;
  }
  Problems problems;
  const std::string templatePath = argv[2];
  const std::vector<PoEntry> source = ReadPo(templatePath, problems);
  std::map<std::string, std::size_t> byKey;
  std::vector<std::string> english(source.size());
  for (std::size_t k = 0; k < source.size(); ++k) {
    const PoEntry& e = source[k];
    if (e.context.empty()) problems.Add(templatePath, e.line, "a text without a key (msgctxt)");
    if (!byKey.emplace(e.context, k).second) problems.Add(templatePath, e.line, "key given twice: " + e.context);
    if (!ToLatin1(e.id, english[k])) problems.Add(templatePath, e.line, "a character outside ISO 8859-1");
  }

  std::vector<std::string> languages;
  std::vector<std::vector<std::string>> translations;
  for (int a = 3; a < argc; ++a) {
    const std::string arg = argv[a];
    const std::size_t equals = arg.find('=');
    if (equals == std::string::npos) {
      problems.Add(arg, 0, "give a language as CODE=FILE");
      continue;
    }
    const std::string path = arg.substr(equals + 1);
    languages.push_back(arg.substr(0, equals));
    std::vector<std::string> texts(source.size());
    std::set<std::string> seen;
    for (const PoEntry& e : ReadPo(path, problems)) {
      if (!seen.insert(e.context).second) problems.Add(path, e.line, "key given twice: " + e.context);
      const auto found = byKey.find(e.context);
      if (found == byKey.end()) {
        problems.Add(path, e.line, "a key the template does not have: " + e.context);
        continue;
      }
      if (e.fuzzy || e.text.empty() || e.id != source[found->second].id) continue;
      std::string latin1;
      if (!ToLatin1(e.text, latin1)) {
        problems.Add(path, e.line, "a character outside ISO 8859-1");
        continue;
      }
      if (ReadsAsUtf8(latin1)) {
        problems.Add(path, e.line, "bytes that read back as one UTF-8 character: " + e.context);
        continue;
      }
      if (Placeholders(e.text) != Placeholders(e.id)) {
        problems.Add(path, e.line, "placeholders differ from the English: " + e.context);
        continue;
      }
      texts[found->second] = latin1;
    }
    translations.push_back(std::move(texts));
  }

  if (languages != std::vector<std::string>{"de"}) problems.Add(argv[0], 0, "the table holds German: give de=FILE.po");
  if (!problems.lines.empty()) {
    for (const std::string& p : problems.lines) std::cerr << p << '\n';
    return 1;
  }

  std::ostringstream out;
  out << "// Generated by tools/catalog/MakeCatalog.cpp from po/; do not edit.\n"
      << "#include \"core/CatalogEntries.h\"\n\nnamespace velunor {\n\nnamespace {\n\n"
      << "const CatalogEntry kEntries[] = {\n";
  for (std::size_t k = 0; k < source.size(); ++k) {
    out << "    {" << CppString(source[k].context) << ", " << CppString(english[k]);
    for (std::size_t l = 0; l < languages.size(); ++l) {
      const std::string& t = translations[l][k];
      out << ", " << (t.empty() ? std::string("nullptr") : CppString(t));
    }
    out << ", " << CppString(Pseudo(english[k])) << "},\n";
  }
  out << "};\n\n}  // namespace\n\nstd::span<const CatalogEntry> CatalogEntries() { return kEntries; }\n\n"
      << "}  // namespace velunor\n";

  const std::string outPath = argv[1];
  const std::string tempPath = outPath + ".tmp";
  {
    std::ofstream file(tempPath, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) {
      std::cerr << outPath << ": cannot be written\n";
      return 1;
    }
  }
  std::ifstream existing(outPath, std::ios::binary);
  std::stringstream old;
  old << existing.rdbuf();
  if (existing && old.str() == out.str()) {
    std::remove(tempPath.c_str());
  } else {
    std::rename(tempPath.c_str(), outPath.c_str());
  }
  return 0;
}
