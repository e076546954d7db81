// velunor-demo-cod: writes a synthetic COD file for the demo and for scripts.
//
// The program holds the serial-number instruction, a load of every carried and editable DM
// word, both relay-word loads and the T48 preset. Values are decimal or 0x hexadecimal. The
// output file is the one argument that is no option; an argument that begins with '-' and
// is no option here is refused, so "--help" never becomes a file's name.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "core/Version.h"
#include "sim/SyntheticCod.h"

namespace {

constexpr int kLargestCod = 19994;

const char* const kHelp =
    "Usage: velunor-demo-cod [OPTION]... OUT.COD\n"
    "\n"
    "Writes a synthetic COD file OUT.COD, a program of the instrument's PLC, for\n"
    "the demo, for trials with velunor-plc-sim and for scripts. The program holds\n"
    "the serial number instruction, a load of every carried and editable DM word,\n"
    "both relay-word loads and the T48 preset; the rest is filler from a seed.\n"
    "Values are decimal or 0x hexadecimal. An existing OUT.COD is replaced.\n"
    "\n"
    "Options:\n"
    "  --size N          the file's size in bytes, 1 to 19994 (default 19994)\n"
    "  --serial S        the serial number the program loads\n"
    "  --seed K          the seed of the filler bytes\n"
    "  --dm N=VALUE      the value the program loads into DM N (repeatable)\n"
    "  --t48 VALUE       the T48 preset\n"
    "  --relay3000 VALUE the relay word 3000-3015\n"
    "  --relay3100 VALUE the relay word 3100-3115\n"
    "  --version         print the version and end\n"
    "  -h, --help        print this text and end\n"
    "\n"
    "Exit status: 0 when the file was written, 1 when it could not be, 2 for wrong\n"
    "usage.\n";

bool ParseNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 0);
  return end != nullptr && *end == '\0';
}

int Usage(const std::string& problem) {
  std::cerr << "velunor-demo-cod: " << problem << "\n"
            << "Try 'velunor-demo-cod --help' for more information.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  velunor::SyntheticCod cod;
  cod.size = kLargestCod;
  std::optional<std::string> out;
  for (int k = 1; k < argc; ++k) {
    const std::string option = argv[k];
    if (option == "-h" || option == "--help") {
      std::cout << kHelp;
      return 0;
    }
    if (option == "--version") {
      std::cout << "velunor-demo-cod " << velunor::GetVersionString() << "\n";
      return 0;
    }
    if (option.empty() || option[0] != '-') {
      if (out) return Usage("one output file only: " + *out + ", " + option);
      out = option;
      continue;
    }
    const bool known = option == "--dm" || option == "--size" || option == "--serial" || option == "--seed" ||
                       option == "--t48" || option == "--relay3000" || option == "--relay3100";
    if (!known) return Usage("unknown option " + option);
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
      if (number < 1 || number > kLargestCod) return Usage("--size must lie in 1..19994");
      cod.size = static_cast<int>(number);
    } else if (option == "--serial") {
      cod.serial = static_cast<std::uint16_t>(number);
    } else if (option == "--seed") {
      cod.fillerSeed = static_cast<std::uint32_t>(number);
    } else if (option == "--t48") {
      cod.t48 = static_cast<std::uint16_t>(number);
    } else if (option == "--relay3000") {
      cod.relay3000 = static_cast<std::uint16_t>(number);
    } else {
      cod.relay3100 = static_cast<std::uint16_t>(number);
    }
  }
  if (!out) return Usage("no output file");
  const std::string bytes = cod.BuildString();
  std::ofstream file(*out, std::ios::binary | std::ios::trunc);
  file << bytes;
  if (!file.flush()) {
    std::cerr << "velunor-demo-cod: cannot write " << *out << "\n";
    return 1;
  }
  return 0;
}
