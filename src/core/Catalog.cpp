#include "core/Catalog.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/CatalogEntries.h"

namespace velunor {

namespace {

// A text with placeholders, cut into the literal parts between them.
struct Pattern {
  const CatalogEntry* entry;
  std::vector<std::string> literals;   // one more than names
  std::vector<std::string> names;
  std::size_t literalSize = 0;
  bool joinsOnly = true;   // no word of its own between the placeholders
};

// A text without its mnemonic marks ("&1. Standard" read as "1. Standard").
std::string WithoutMnemonics(std::string_view text) {
  std::string plain;
  for (char c : text) {
    if (c != '&') plain += c;
  }
  return plain;
}

struct Index {
  std::unordered_map<std::string_view, const CatalogEntry*> byEnglish;
  // Texts with a mnemonic, by their English without it; a front end without mnemonics (the
  // terminal) shows them so.
  std::unordered_map<std::string, const CatalogEntry*> byPlainEnglish;
  std::unordered_map<std::string_view, const CatalogEntry*> byKey;
  std::vector<Pattern> patterns;   // the longest literal text first
};

Pattern Cut(const CatalogEntry& entry) {
  Pattern pattern{&entry, {""}, {}};
  const std::string_view text = entry.english;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::size_t close = text.find('}', k);
    if (text[k] == '{' && close != std::string_view::npos) {
      pattern.names.emplace_back(text.substr(k + 1, close - k - 1));
      pattern.literals.emplace_back();
      k = close;
    } else {
      pattern.literals.back() += text[k];
      ++pattern.literalSize;
      if (std::isalpha(static_cast<unsigned char>(text[k]))) pattern.joinsOnly = false;
    }
  }
  return pattern;
}

// The catalog's lookups, made once from the compiled table and never changed.
const Index& CatalogIndex() {
  static const Index index = [] {
    Index made;
    for (const CatalogEntry& entry : CatalogEntries()) {
      made.byKey.emplace(entry.key, &entry);
      Pattern pattern = Cut(entry);
      if (pattern.names.empty()) {
        made.byEnglish.emplace(entry.english, &entry);
        if (std::string_view(entry.english).find('&') != std::string_view::npos) {
          made.byPlainEnglish.emplace(WithoutMnemonics(entry.english), &entry);
        }
      } else {
        made.patterns.push_back(std::move(pattern));
      }
    }
    std::stable_sort(made.patterns.begin(), made.patterns.end(),
                     [](const Pattern& a, const Pattern& b) { return a.literalSize > b.literalSize; });
    return made;
  }();
  return index;
}

const char* InLanguage(const CatalogEntry& entry, Language language) {
  switch (language) {
    case Language::German: return entry.german ? entry.german : entry.english;
    case Language::Pseudo: return entry.pseudo;
    case Language::English: break;
  }
  return entry.english;
}

// The values of the pattern's placeholders in `text` (an empty one too: "Customer []: "),
// each as short as the literal after it allows; nothing when the text is not of this
// pattern.
std::optional<std::vector<std::string_view>> Match(const Pattern& pattern, std::string_view text) {
  const std::string& first = pattern.literals.front();
  const std::string& last = pattern.literals.back();
  if (text.size() < first.size() + last.size() || text.substr(0, first.size()) != first ||
      text.substr(text.size() - last.size()) != last) {
    return std::nullopt;
  }
  std::vector<std::string_view> values;
  std::size_t at = first.size();
  const std::size_t end = text.size() - last.size();
  for (std::size_t k = 1; k + 1 < pattern.literals.size(); ++k) {
    const std::string& literal = pattern.literals[k];
    const std::size_t found = text.substr(0, end).find(literal, at);
    if (found == std::string_view::npos || literal.empty()) return std::nullopt;
    values.push_back(text.substr(at, found - at));
    at = found + literal.size();
  }
  if (end < at) return std::nullopt;
  values.push_back(text.substr(at, end - at));
  // A placeholder holds a name or a number, never a line end: a text of several lines is
  // read line by line instead.
  for (std::string_view value : values) {
    if (value.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  }
  return values;
}

// The text in `language`, or nothing when the catalog does not hold it; `wholeOnly` takes
// no line-by-line reading (a part of a joined text is one line).
std::optional<std::string> Translated(Language language, std::string_view english, bool wholeOnly,
                                      bool allLines = false) {
  const Index& index = CatalogIndex();
  if (const auto found = index.byEnglish.find(english); found != index.byEnglish.end()) {
    return std::string(InLanguage(*found->second, language));
  }
  if (const auto found = index.byPlainEnglish.find(std::string(english)); found != index.byPlainEnglish.end()) {
    return WithoutMnemonics(InLanguage(*found->second, language));
  }
  for (const Pattern& pattern : index.patterns) {
    const auto values = Match(pattern, english);
    if (!values) continue;
    // A value that is itself a text of the catalog ("Update failed") is translated with it.
    // A pattern that only joins parts ("{lead}: {cause}.") says nothing of its own, so it
    // holds a text only when one of the parts is the catalog's.
    std::vector<std::string> shown;
    bool partTranslated = false;
    for (std::string_view value : *values) {
      const std::optional<std::string> part =
          value.empty() ? std::nullopt : Translated(language, value, /*wholeOnly=*/true);
      partTranslated = partTranslated || part.has_value();
      shown.push_back(part ? *part : std::string(value));
    }
    if (!partTranslated && pattern.joinsOnly) continue;
    std::string out;
    const std::string_view target = InLanguage(*pattern.entry, language);
    for (std::size_t k = 0; k < target.size(); ++k) {
      const std::size_t close = target.find('}', k);
      if (target[k] == '{' && close != std::string_view::npos) {
        const std::string_view name = target.substr(k + 1, close - k - 1);
        const auto slot = std::find(pattern.names.begin(), pattern.names.end(), name);
        out += slot != pattern.names.end() ? shown[slot - pattern.names.begin()]
                                           : std::string(target.substr(k, close - k + 1));
        k = close;
      } else {
        out += target[k];
      }
    }
    return out;
  }
  if (wholeOnly || english.find_first_of("\r\n") == std::string_view::npos) return std::nullopt;
  // Line by line: each line and each line end as it is.
  std::string out;
  bool any = false;
  bool every = true;
  std::size_t at = 0;
  while (at <= english.size()) {
    const std::size_t end = std::min(english.find_first_of("\r\n", at), english.size());
    const std::string_view line = english.substr(at, end - at);
    const std::optional<std::string> shown =
        line.empty() ? std::nullopt : Translated(language, line, /*wholeOnly=*/true);
    any = any || shown.has_value();
    every = every && (line.empty() || shown.has_value());
    out += shown ? *shown : std::string(line);
    std::size_t next = end;
    while (next < english.size() && (english[next] == '\r' || english[next] == '\n')) ++next;
    out += english.substr(end, next - end);
    if (next == english.size()) break;
    at = next;
  }
  if (!any || (allLines && !every)) return std::nullopt;
  return out;
}

}  // namespace

std::string FillPlaceholders(std::string_view pattern, std::initializer_list<TextArg> args) {
  std::string out;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const std::size_t close = pattern.find('}', k);
    if (pattern[k] == '{' && close != std::string_view::npos) {
      const std::string_view name = pattern.substr(k + 1, close - k - 1);
      const auto arg = std::find_if(args.begin(), args.end(), [&](const TextArg& a) { return a.name == name; });
      if (arg != args.end()) {
        out += arg->value;
        k = close;
        continue;
      }
    }
    out += pattern[k];
  }
  return out;
}

std::string CatalogText(Language language, std::string_view key, std::initializer_list<TextArg> args) {
  const Index& index = CatalogIndex();
  const auto found = index.byKey.find(key);
  if (found == index.byKey.end()) return std::string(key);
  return FillPlaceholders(InLanguage(*found->second, language), args);
}

std::string ShownText(Language language, std::string_view english) {
  if (language == Language::English || english.empty()) return std::string(english);
  std::optional<std::string> shown = Translated(language, english, false);
  return shown ? std::move(*shown) : std::string(english);
}

bool CatalogHolds(std::string_view english) {
  return Translated(Language::Pseudo, english, false, /*allLines=*/true).has_value();
}

}  // namespace velunor
