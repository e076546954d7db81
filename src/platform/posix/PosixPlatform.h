// src/platform/posix/PosixPlatform.h
//
// The POSIX facts of the machine: the program path, the root folder and the settings file
// from the environment, folder creation, and the file store over them.
#pragma once

#include <string>

#include "core/FileStore.h"
#include "core/Platform.h"
#include "platform/Folders.h"

namespace velunor {

// $VELUNOR_PROGRAM_PATH, else /proc/self/exe; $VELUNOR_ROOT, else
// $XDG_DATA_HOME/velunor-updater/ (~/.local/share/velunor-updater/); the system UTC clock.
Platform PosixPlatform();

// The system's language: LC_ALL, LC_MESSAGES, LANG (core/Language.h).
Language PosixSystemLanguage();

// The settings file: $VELUNOR_SETTINGS, else $XDG_CONFIG_HOME/velunor/VelunorUpdater.conf
// (~/.config/velunor/VelunorUpdater.conf).
std::string DefaultSettingsPath();

// ReplaceFile is WriteFileAtomically (platform/AtomicFile.h); EnsureFolder is the one in
// platform/Folders.h; RemoveStaleTemporaries is RemoveStaleTemporaryFiles (platform/AtomicFile.h);
// RenameFile never replaces the new name (renameat2 RENAME_NOREPLACE, else a hard link).
class PosixFileStore final : public FileStore {
 public:
  std::unique_ptr<InputFile> OpenToRead(const std::string& path) override;
  Result ReplaceFile(const std::string& path, std::string_view bytes) override;
  bool EnsureFolder(const std::string& folder) override;
  FolderCreation CreateFolder(const std::string& folder, std::string& systemText) override;
  void RemoveStaleTemporaries(const std::string& folder,
                              const std::function<bool(std::string_view)>& ours) override;
  Result AppendToFile(const std::string& path, std::string_view bytes) override;
  Result RenameFile(const std::string& from, const std::string& to) override;
  bool IsLink(const std::string& path) override;
  bool NameTaken(const std::string& path) override;
};

}  // namespace velunor
