// tests/support/MiniJson.h
//
// A small strict JSON reader for tests that check what the programs write for machines
// (runs.jsonl, --json): objects, arrays, strings with escapes (\uXXXX to UTF-8), numbers,
// true, false, null. Parse fails on anything else, trailing text included.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velunor::test {

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  bool Has(const std::string& name) const { return members.count(name) != 0; }
  const JsonValue& operator[](const std::string& name) const { return members.at(name); }
  bool IsNull() const { return kind == Kind::Null; }
};

std::optional<JsonValue> ParseJson(const std::string& text);

}  // namespace velunor::test
