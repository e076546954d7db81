// src/core/JsonWriter.cpp
#include "core/JsonWriter.h"

#include <cstdio>

#include "core/Latin1.h"

namespace velunor {

namespace {

enum class Encoding { Latin1, Utf8 };

std::string Quoted(std::string_view text, Encoding encoding) {
  std::string json = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"': json += "\\\""; break;
      case '\\': json += "\\\\"; break;
      case '\n': json += "\\n"; break;
      case '\r': json += "\\r"; break;
      case '\t': json += "\\t"; break;
      default:
        if (byte < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          json += escape;
        } else if (byte < 0x80 || encoding == Encoding::Utf8) {
          json += c;
        } else {
          json += Latin1ToUtf8(std::string_view(&c, 1));
        }
    }
  }
  return json + "\"";
}

}  // namespace

JsonValue JsonValue::Text(std::string_view latin1) {
  return JsonValue(Quoted(latin1, Encoding::Latin1));
}

JsonValue JsonValue::Utf8Text(std::string_view utf8) {
  return JsonValue(Quoted(utf8, Encoding::Utf8));
}

JsonValue JsonValue::Number(long long value) { return JsonValue(std::to_string(value)); }

JsonValue JsonValue::Boolean(bool value) { return JsonValue(value ? "true" : "false"); }

JsonValue JsonValue::Null() { return JsonValue("null"); }

JsonObject& JsonObject::Add(std::string_view name, const JsonValue& value) {
  if (!members_.empty()) members_ += ',';
  members_ += Quoted(name, Encoding::Latin1) + ":" + value.written();
  return *this;
}

JsonArray& JsonArray::Add(const JsonValue& value) {
  if (!elements_.empty()) elements_ += ',';
  elements_ += value.written();
  return *this;
}

}  // namespace velunor
