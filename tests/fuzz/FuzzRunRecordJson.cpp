// Fuzz target: the run record's JSON strings. The input is a text in ISO 8859-1, as the
// session keeps operator names, comments and paths. Properties: JsonString gives one valid
// JSON string, with no raw control character or line end in it (a record is one line), and
// its value, read back and converted to ISO 8859-1, is the text.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "MiniJson.h"
#include "app/RunRecord.h"
#include "core/Latin1.h"

using namespace velunor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string latin1(reinterpret_cast<const char*>(data), size);
  const std::string json = JsonString(latin1);
  for (const char c : json) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
  const auto parsed = test::ParseJson(json);
  FUZZ_CHECK(parsed.has_value());
  FUZZ_CHECK(parsed->kind == test::JsonValue::Kind::String);
  FUZZ_CHECK(Utf8ToLatin1(parsed->text) == latin1);
  return 0;
}
