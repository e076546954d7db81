// tests/support/TempDir.h
//
// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes. path() ends in "/".
#pragma once

#include <string>
#include <vector>

namespace velunor::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

std::string ReadFileBytes(const std::string& path);        // empty when missing
bool FileExists(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Split on "\n"; the CR of a CR LF line end is dropped (the log is a text-mode file, which
// Windows ends in CR LF), any other CR kept.
std::vector<std::string> ReadLines(const std::string& path);

// The name of the k-th temporary file that a killed atomic replacement of `target` leaves,
// as this platform's writer names it (".NAME.XXXXXX" on POSIX, ".NAME.<pid>-<n>" on Windows).
std::string TemporaryOf(const std::string& target, int k);

}  // namespace velunor::test
