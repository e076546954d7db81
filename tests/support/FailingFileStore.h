// tests/support/FailingFileStore.h
//
// A file store that passes every call to the real one, except that it refuses to write
// (ReplaceFile, AppendToFile) a file whose path `full` accepts, with "No space left on
// device" as a full disk gives it (or "Read-only file system"), leaving the old file as it was. By default nothing is
// full. TestSession's sessions use one, so any test can fill the disk.
#pragma once

#include <functional>
#include <string>

#include "core/FileStore.h"

namespace velunor::test {

class FailingFileStore final : public FileStore {
 public:
  explicit FailingFileStore(FileStore& inner) : inner_(inner) {}

  static constexpr const char* kNoSpace = "No space left on device";
  static constexpr const char* kReadOnly = "Read-only file system";
  std::function<bool(const std::string& path)> full;
  // The system's text of the refusal: a full disk unless a read-only one is put in.
  std::string refusal = kNoSpace;
  // Every refused write, in order.
  std::vector<std::string> refused;

  std::unique_ptr<InputFile> OpenToRead(const std::string& path) override { return inner_.OpenToRead(path); }
  Result ReplaceFile(const std::string& path, std::string_view bytes) override {
    if (Refuses(path)) return Result::Refused(refusal);
    return inner_.ReplaceFile(path, bytes);
  }
  bool EnsureFolder(const std::string& folder) override { return inner_.EnsureFolder(folder); }
  FolderCreation CreateFolder(const std::string& folder, std::string& systemText) override {
    return inner_.CreateFolder(folder, systemText);
  }
  void RemoveStaleTemporaries(const std::string& folder,
                              const std::function<bool(std::string_view)>& ours) override {
    inner_.RemoveStaleTemporaries(folder, ours);
  }
  Result RenameFile(const std::string& from, const std::string& to) override {
    return inner_.RenameFile(from, to);
  }
  bool IsLink(const std::string& path) override { return inner_.IsLink(path); }
  bool NameTaken(const std::string& path) override { return inner_.NameTaken(path); }
  Result AppendToFile(const std::string& path, std::string_view bytes) override {
    if (Refuses(path)) return Result::Refused(refusal);
    return inner_.AppendToFile(path, bytes);
  }

 private:
  bool Refuses(const std::string& path) {
    if (!full || !full(path)) return false;
    refused.push_back(path);
    return true;
  }
  FileStore& inner_;
};

}  // namespace velunor::test
