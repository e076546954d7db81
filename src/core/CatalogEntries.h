// src/core/CatalogEntries.h
//
// The table the build compiles from po/ (tools/catalog/MakeCatalog.cpp): each text an
// operator reads, by its key, in English as the system has it, in German (null where the
// translation is missing, fuzzy or stale, so the English is shown) and in the pseudo-language
// the fit checks use. Every text is ISO 8859-1; placeholders are named, "{serial}".
#pragma once

#include <span>

namespace velunor {

struct CatalogEntry {
  const char* key;
  const char* english;
  const char* german;
  const char* pseudo;
};

std::span<const CatalogEntry> CatalogEntries();

}  // namespace velunor
