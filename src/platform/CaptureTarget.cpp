#include "platform/CaptureFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/FileSystemPath.h"

namespace velunor {

namespace {

constexpr std::size_t kShownFirstLine = 60;

// The first line as the message shows it: printable ASCII only, cut.
std::string Shown(const std::string& line) {
  std::string shown;
  for (const char c : line.substr(0, kShownFirstLine)) {
    shown += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return shown + (line.size() > kShownFirstLine ? "..." : "");
}

}  // namespace

std::string CaptureTargetRefusal(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(FileSystemPath(path), error);
  if (!fs::exists(status)) {
    const fs::path folder = FileSystemPath(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error)) return "No such file or directory";
    return {};
  }
  if (!fs::is_regular_file(status)) return "it is not a regular file";
  std::ifstream in(FileSystemPath(path), std::ios::binary);
  if (!in) return "it cannot be read";
  std::string first;
  std::getline(in, first);
  if (!first.empty() && first.back() == '\r') first.pop_back();
  if (first.empty() && in.eof()) return {};   // an empty file holds nothing to lose
  if (first == kCaptureHeader) return {};
  return "it is not a line capture (its first line is \"" + Shown(first) +
         "\"); name a new file or a capture to replace";
}

}  // namespace velunor
