// src/core/Language.h
//
// The language the operator reads: English as the system has it, German, or the
// pseudo-language ("qps": every text accented and lengthened by 40 %) with which the fit
// checks and screenshot walks find labels that clip. Records (the log, runs.jsonl, file
// names) are written in English whatever the language.
#pragma once

#include <optional>
#include <string_view>

namespace velunor {

enum class Language { English, German, Pseudo };

// "en", "de" or "qps" (--lang, the stored choice); a locale name ("de_DE.UTF-8", "de-AT")
// gives its language. Nothing for an empty or unknown code.
std::optional<Language> ParseLanguage(std::string_view code);

std::string_view LanguageCode(Language language);   // "en", "de", "qps"

// The system's language on POSIX: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty decides; a language without a translation ("fr_FR", "C") is English.
Language LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);

}  // namespace velunor
