/*
 * Each object owns one freshly made folder and deletes it with its contents when it goes. Its path
 * ends in a slash, so file names can be appended directly. The free functions read and write whole
 * files in binary, leaving line ends as they are.
 */
#include "TempDir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace velunor::test {

TempDir::TempDir() {
  // A random name, created only when it is not there yet (as mkdtemp does, on every platform).
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // The mask leaves 48 bits, at most 12 hex digits; with the 13-character prefix and the
    // terminator that is 26 of the 32 bytes.
    std::snprintf(name, sizeof name, "velunor-test-%012llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    std::error_code error;
    // A name already taken returns false, as does a failure, and both lead to another draw.
    if (std::filesystem::create_directory(base / name, error)) {
      std::filesystem::permissions(base / name, std::filesystem::perms::owner_all, error);
      path_ = (base / name).generic_string() + "/";
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken rights away from the folder, and removal needs them back. Errors go to a
  // code because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as empty.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFileBytes(path));
  for (std::string line; std::getline(in, line);) {
    // A last line without a newline keeps its '\r': "a\r\nb\r" gives "a" and "b\r".
    if (!line.empty() && line.back() == '\r' && !in.eof()) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string TemporaryOf(const std::string& target, int k) {
#ifdef _WIN32
  return "." + target + ".4242-" + std::to_string(k);
#else
  // One digit keeps the suffix at six characters, so k of 3 and 13 give the same name.
  return "." + target + ".Ab12C" + std::to_string(k % 10);
#endif
}

}  // namespace velunor::test
