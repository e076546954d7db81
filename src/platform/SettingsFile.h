// src/platform/SettingsFile.h
//
// The settings store as a text file: one "name=value" a line, where "\" is written "\\",
// "=" inside a name or value "\=", a line feed "\n" and a carriage return "\r"; lines
// beginning with "#" are notes. Nothing is cached: each Get reads the file and each Put
// replaces it whole, atomically. A file that is missing, unreadable or not in this form
// reads as holding no values, and the next Put replaces it with a well-formed one.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/SettingsStore.h"

namespace velunor {

class SettingsFile final : public SettingsStore {
 public:
  explicit SettingsFile(std::string path) : path_(std::move(path)) {}

  std::optional<std::string> Get(const std::string& name) override;
  void Put(const std::string& name, const std::string& value) override;

  const std::string& path() const { return path_; }

 private:
  std::map<std::string, std::string> Load() const;
  std::string path_;
};

// The text form of a whole store, and its reading (nothing when the text is malformed).
std::string FormatSettings(const std::map<std::string, std::string>& values);
std::optional<std::map<std::string, std::string>> ParseSettings(const std::string& text);

}  // namespace velunor
