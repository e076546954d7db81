// Fuzz target: the settings file reader. The input is the file's bytes. Properties: reading
// ends without fault; every line is either a setting or kept verbatim, so the rewritten
// file reads back as the same settings, keeps every line that is no setting, and rewriting
// it again changes nothing.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/SettingsFile.h"

using namespace velunor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const SettingsText text = ParseSettings(bytes);

  const std::string formatted = FormatSettings(text);
  const SettingsText again = ParseSettings(formatted);
  FUZZ_CHECK(again.Values() == text.Values());
  FUZZ_CHECK(again.lines.size() == text.lines.size());
  for (std::size_t k = 0; k < text.lines.size() && k < again.lines.size(); ++k) {
    FUZZ_CHECK(again.lines[k].isSetting == text.lines[k].isSetting);
    if (!text.lines[k].isSetting) FUZZ_CHECK(again.lines[k].verbatim == text.lines[k].verbatim);
  }
  FUZZ_CHECK(FormatSettings(again) == formatted);
  return 0;
}
