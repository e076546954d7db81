// Fuzz target: the file of serial numbers a station is given (--serials FILE). The input is
// the file's bytes. Properties: reading ends without fault; a file that is taken gives one
// number from 1 to 65535 for each line that is neither blank nor a comment, in order; one
// that is refused gives no number and a usage error that names the option.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "launch/SerialLedger.h"

using namespace velunor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::int32_t> numbers;
  std::string error;
  const bool taken = ParseSerialList(text, "list.txt", numbers, error);
  if (!taken) {
    FUZZ_CHECK(numbers.empty());
    FUZZ_CHECK(error.rfind("--serials list.txt", 0) == 0);
    return 0;
  }
  std::size_t counted = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] != '#') ++counted;
  }
  FUZZ_CHECK(numbers.size() == counted && counted > 0);
  for (const std::int32_t number : numbers) {
    FUZZ_CHECK(number >= kLowestAllottedSerial && number <= kHighestAllottedSerial);
  }
  return 0;
}
