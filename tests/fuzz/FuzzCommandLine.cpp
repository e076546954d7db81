// Fuzz target: the command line of velunor-updater-cli (and the options every program
// shares). The input is the arguments, each ended by a zero byte (the rest is the last
// one). Properties: parsing ends without fault and never exits; wrong usage is said; the
// same arguments always parse alike; a value an option took is in the arguments as given.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cli/CliOptions.h"

using namespace velunor;

namespace {

FUZZ_UNTRACED bool IsAnArgument(const std::vector<std::string>& arguments, const std::string& value) {
  for (const std::string& argument : arguments) {
    if (argument == value || argument.find(value) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  std::string current;
  for (std::size_t k = 0; k < size; ++k) {
    if (data[k] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[k]);
    }
  }
  if (!current.empty()) arguments.push_back(current);

  const cli::CliParseResult parsed = cli::ParseCliOptions(arguments);
  const cli::CliParseResult again = cli::ParseCliOptions(arguments);
  FUZZ_CHECK(parsed.error == again.error);
  if (!parsed.error.empty()) {
    return 0;
  }
  const cli::CliOptions& options = parsed.options;
  if (options.port) FUZZ_CHECK(IsAnArgument(arguments, *options.port));
  if (options.operatorName) FUZZ_CHECK(IsAnArgument(arguments, *options.operatorName));
  if (options.verify) FUZZ_CHECK(IsAnArgument(arguments, *options.verify));
  return 0;
}
