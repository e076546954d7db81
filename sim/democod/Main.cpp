// velunor-demo-cod: writes a synthetic COD file for the demo and for scripts.
//
//   velunor-demo-cod OUT.COD [--size N] [--serial S] [--seed K] [--dm N=VALUE]...
//                    [--t48 VALUE] [--relay3000 VALUE] [--relay3100 VALUE]
//
// The program holds the serial-number instruction, a load of every carried and editable DM
// word, both relay-word loads and the T48 preset. Values are decimal or 0x hexadecimal.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "sim/SyntheticCod.h"

namespace {

bool ParseNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 0);
  return end != nullptr && *end == '\0';
}

int Usage(const std::string& problem) {
  std::cerr << "velunor-demo-cod: " << problem << "\n"
            << "usage: velunor-demo-cod OUT.COD [--size N] [--serial S] [--seed K] "
               "[--dm N=VALUE]... [--t48 VALUE] [--relay3000 VALUE] [--relay3100 VALUE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no output file");
  velunor::SyntheticCod cod;
  cod.size = 19994;
  const std::string out = argv[1];
  for (int k = 2; k < argc; ++k) {
    const std::string option = argv[k];
    if (k + 1 >= argc) return Usage(option + " needs a value");
    const std::string value = argv[++k];
    long number = 0;
    if (option == "--dm") {
      const auto equals = value.find('=');
      long dm = 0;
      if (equals == std::string::npos || !ParseNumber(value.substr(0, equals), dm) ||
          !ParseNumber(value.substr(equals + 1), number)) {
        return Usage("--dm takes N=VALUE");
      }
      cod.dms[static_cast<int>(dm)] = static_cast<std::uint16_t>(number);
      continue;
    }
    if (!ParseNumber(value, number)) return Usage(option + " takes a number");
    if (option == "--size") {
      if (number < 1 || number > 19994) return Usage("--size must lie in 1..19994");
      cod.size = static_cast<int>(number);
    } else if (option == "--serial") {
      cod.serial = static_cast<std::uint16_t>(number);
    } else if (option == "--seed") {
      cod.fillerSeed = static_cast<std::uint32_t>(number);
    } else if (option == "--t48") {
      cod.t48 = static_cast<std::uint16_t>(number);
    } else if (option == "--relay3000") {
      cod.relay3000 = static_cast<std::uint16_t>(number);
    } else if (option == "--relay3100") {
      cod.relay3100 = static_cast<std::uint16_t>(number);
    } else {
      return Usage("unknown option " + option);
    }
  }
  const std::string bytes = cod.BuildString();
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << bytes;
  if (!file.flush()) {
    std::cerr << "velunor-demo-cod: cannot write " << out << "\n";
    return 1;
  }
  return 0;
}
