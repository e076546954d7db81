// src/core/JsonWriter.cpp
#include "core/JsonWriter.h"

#include <cstdio>

#include "core/TypedText.h"

namespace velunor {

namespace {

enum class Encoding { Latin1, Utf8 };

void AppendEscaped(std::string& json, char32_t character, std::string_view asIs) {
  switch (character) {
    case '"': json += "\\\""; break;
    case '\\': json += "\\\\"; break;
    case '\n': json += "\\n"; break;
    case '\r': json += "\\r"; break;
    case '\t': json += "\\t"; break;
    default:
      if (character < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(character));
        json += escape;
      } else {
        json += asIs;
      }
  }
}

std::string Quoted(std::string_view text, Encoding encoding) {
  std::string json = "\"";
  if (encoding == Encoding::Utf8) {
    for (const char c : text) AppendEscaped(json, static_cast<unsigned char>(c), std::string_view(&c, 1));
  } else {
    // The updater's own texts: ISO 8859-1, with a character past U+00FF held as its UTF-8.
    for (const char32_t character : TextCharacters(text)) AppendEscaped(json, character, Utf8Of(character));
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
