/*
 * Keeps settings by name in the values map; an absent name gives nullopt, while a stored empty
 * text still counts as a value.
 */
#include "core/SettingsStore.h"

namespace velunor {

std::optional<std::string> MemorySettingsStore::Get(const std::string& name) {
  auto found = values.find(name);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

void MemorySettingsStore::Put(const std::string& name, const std::string& value) {
  values[name] = value;
}

}  // namespace velunor
