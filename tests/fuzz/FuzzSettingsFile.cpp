// Fuzz target: the settings file reader. The input is the file's text. Properties: reading
// ends without fault, and whatever reads as a store survives a round trip: its text form
// reads back as the same values, and that text form is stable.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/SettingsFile.h"

using namespace velunor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto values = ParseSettings(text);
  if (!values) return 0;

  const std::string formatted = FormatSettings(*values);
  const auto again = ParseSettings(formatted);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *values);
  FUZZ_CHECK(FormatSettings(*again) == formatted);
  return 0;
}
