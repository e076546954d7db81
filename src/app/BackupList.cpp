#include "app/BackupList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/Restore.h"
#include "core/Session.h"
#include "core/Sha256.h"
#include "image/BackupProof.h"
#include "update/ProgramPath.h"

namespace velunor {

namespace {

bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The names in a folder of this system's own: links are not followed into.
std::vector<std::string> Names(Session& session, const std::string& folder, bool folders) {
  std::vector<std::string> names;
  if (session.files.IsLink(folder)) return names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(FileSystemPath(folder), error)) {
    std::error_code kind;
    if (entry.is_symlink(kind)) continue;
    if (folders ? !entry.is_directory(kind) : !entry.is_regular_file(kind)) continue;
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  return names;
}

}  // namespace

std::vector<BackupEntry> ListBackups(Session& session, int serial) {
  std::vector<BackupEntry> entries;
  const std::string root = BackupsFolder(session);
  std::vector<std::string> serials;
  if (serial > 0) {
    serials.push_back(std::to_string(serial));
  } else {
    for (const std::string& name : Names(session, root, true)) {
      if (AllDigits(name)) serials.push_back(name);
    }
  }
  for (const std::string& number : serials) {
    const std::string folder = root + number + "/";
    for (const std::string& name : Names(session, folder, false)) {
      if (!EndsWith(name, ".upd")) continue;
      BackupEntry entry;
      entry.path = folder + name;
      entry.serial = std::stoi(number);
      const RestoreFile file = ReadRestoreFile(session, entry.path);
      entry.savedAt = file.savedAt;
      if (!file.bytes.empty()) {
        entry.size = static_cast<long long>(file.bytes.size());
        entry.sha256 = Sha256Hex(file.bytes);
      }
      entry.state = !file.problem.empty() ? file.problem : file.proof ? kWholeState : kNoProofState;
      entries.push_back(entry);
    }
  }
  std::sort(entries.begin(), entries.end(), [](const BackupEntry& a, const BackupEntry& b) {
    return a.savedAt != b.savedAt ? a.savedAt > b.savedAt : a.path > b.path;
  });
  return entries;
}

std::string BackupLine(const BackupEntry& entry) {
  return std::to_string(entry.serial) + "\t" + entry.savedAt + "\t" +
         (entry.size < 0 ? std::string("-") : std::to_string(entry.size)) + "\t" +
         (entry.sha256.empty() ? std::string("-") : entry.sha256) + "\t" + entry.state + "\t" + entry.path;
}

}  // namespace velunor
