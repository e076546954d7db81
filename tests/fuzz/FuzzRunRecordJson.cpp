// Fuzz target: the run record's JSON strings. The input is one of the texts the session
// keeps (operator names, comments and paths: ISO 8859-1, a character past it as its UTF-8).
// Properties: JsonString gives one valid JSON string, with no raw control character or line
// end in it (a record is one line), and its value, read back, is the text in UTF-8.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "MiniJson.h"
#include "app/RunRecord.h"
#include "core/TypedText.h"

using namespace velunor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string json = JsonString(text);
  for (const char c : json) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
  const auto parsed = test::ParseJson(json);
  FUZZ_CHECK(parsed.has_value());
  FUZZ_CHECK(parsed->kind == test::JsonValue::Kind::String);
  FUZZ_CHECK(parsed->text == TextToUtf8(text));
  return 0;
}
