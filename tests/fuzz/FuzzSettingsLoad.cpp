// Fuzz target: the settings file as the updater loads and replaces it on the disk. The input
// is the file's bytes (a regular file of at most 4 KiB). Properties: a value read is the
// file's (as the parser reads it); nothing is refused; a setting written reads back and
// every other readable setting is kept.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "TempDir.h"
#include "platform/SettingsFile.h"

using namespace velunor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const test::TempDir folder;   // one for the whole run, removed at its end
  const std::string path = folder.File("VelunorUpdater.conf");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  test::WriteFileBytes(path, bytes);

  const SettingsText parsed = ParseSettings(bytes);
  SettingsFile file(path);
  FUZZ_CHECK(file.Get("Last Port") == parsed.Get("Last Port"));
  FUZZ_CHECK(file.Problem().empty());
  file.Put("Last Customer", "Lab & Co = \\ \n");
  FUZZ_CHECK(file.Problem().empty());
  FUZZ_CHECK(file.Get("Last Customer") == "Lab & Co = \\ \n");
  auto expected = parsed.Values();
  expected["Last Customer"] = "Lab & Co = \\ \n";
  FUZZ_CHECK(ParseSettings(test::ReadFileBytes(path)).Values() == expected);
  return 0;
}
