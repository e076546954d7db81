// src/core/Catalog.h
//
// The one catalog of the operator's texts (po/, compiled into the program by the build).
// The core writes its texts in English, and the log and the records keep that English;
// what the operator reads is translated where a front end shows it: ShownText finds the
// English text in the catalog, whole, as one of its patterns with the named parts filled in
// ("Serial number: {serial}"), or line by line, and gives the run's language. A text the
// catalog does not hold is shown as it is, in English. CatalogText gives a front end's own
// texts by their key.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/Language.h"

namespace velunor {

struct TextArg {
  std::string_view name;
  std::string_view value;
};

// `pattern` with each "{name}" replaced by its argument's value; unknown names stay.
std::string FillPlaceholders(std::string_view pattern, std::initializer_list<TextArg> args);

// The text of `key` in `language`, its placeholders filled; the key itself when the
// catalog has no such key, so a missing entry shows.
std::string CatalogText(Language language, std::string_view key,
                        std::initializer_list<TextArg> args = {});

// An English text of the system as the operator reads it in `language`.
std::string ShownText(Language language, std::string_view english);

// True when ShownText finds `english` in the catalog (whole, by a pattern or line by line).
bool CatalogHolds(std::string_view english);

}  // namespace velunor
