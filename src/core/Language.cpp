#include "core/Language.h"

#include <string>

#include "core/TextCase.h"

namespace velunor {

std::optional<Language> ParseLanguage(std::string_view code) {
  const std::size_t end = code.find_first_of("_-.@");
  const std::string name = Lower(Trim(code.substr(0, end)));
  if (name == "en" || name == "c" || name == "posix") return Language::English;
  if (name == "de") return Language::German;
  if (name == "qps") return Language::Pseudo;
  return std::nullopt;
}

std::string_view LanguageCode(Language language) {
  switch (language) {
    case Language::German: return "de";
    case Language::Pseudo: return "qps";
    case Language::English: break;
  }
  return "en";
}

Language LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang) {
  for (std::string_view name : {lcAll, lcMessages, lang}) {
    if (name.empty()) continue;
    const std::optional<Language> language = ParseLanguage(name);
    return language && *language != Language::Pseudo ? *language : Language::English;
  }
  return Language::English;
}

}  // namespace velunor
