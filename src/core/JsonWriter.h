// src/core/JsonWriter.h
//
// JSON written on one line without spaces, an object's members in the order they are added:
// the form of the run record. A text is given as the updater holds it (core/TypedText.h:
// ISO 8859-1, a character past U+00FF as its UTF-8) and written as UTF-8 (JsonValue::Text), or given as UTF-8 already, each byte above ASCII kept as it is
// (JsonValue::Utf8Text); either way the quote, the backslash and the control characters are
// escaped here and nowhere else. A value is written once it is made; what it was made from is
// not kept.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace velunor {

class JsonValue {
 public:
  static JsonValue Text(std::string_view latin1);
  static JsonValue Utf8Text(std::string_view utf8);
  static JsonValue Number(long long value);
  static JsonValue Boolean(bool value);
  static JsonValue Null();
  // A value written by another JsonObject or JsonArray and kept as its text.
  static JsonValue Written(std::string json) { return JsonValue(std::move(json)); }

  const std::string& written() const { return json_; }

 private:
  friend class JsonObject;
  friend class JsonArray;
  explicit JsonValue(std::string json) : json_(std::move(json)) {}
  std::string json_;
};

class JsonObject {
 public:
  JsonObject& Add(std::string_view name, const JsonValue& value);
  JsonValue Value() const { return JsonValue("{" + members_ + "}"); }

 private:
  std::string members_;
};

class JsonArray {
 public:
  JsonArray& Add(const JsonValue& value);
  bool empty() const { return elements_.empty(); }
  JsonValue Value() const { return JsonValue("[" + elements_ + "]"); }

 private:
  std::string elements_;
};

}  // namespace velunor
