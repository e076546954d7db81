// src/platform/win32/Win32Platform.h
//
// The Windows facts of the machine: the program path, the root folder, folder creation and
// the file store. Paths are handed to the core with "/" separators (Windows accepts both),
// since the core splits folders at "/"; port names such as "\\.\COM10" are not paths and
// stay as they are.
#pragma once

#include <string>

#include "core/FileStore.h"
#include "core/Platform.h"
#include "platform/Folders.h"

namespace velunor {

// $VELUNOR_PROGRAM_PATH, else GetModuleFileNameW (as UTF-8, like every path handed on; the
// calls below take UTF-8 and convert at their edge, platform/win32/WideText.h) with the
// program folder of PlaceInstalledCopy; the root folder of RootFolderFor with $VELUNOR_ROOT,
// whether a file can be created in "C:\" and %LOCALAPPDATA%; the system UTC clock.
Platform Win32Platform();

// The user's display language, as the system's own windows are shown.
Language Win32SystemLanguage();

// An installed copy (its folder, such as one under "C:\Program Files", is one the user
// cannot write) keeps its autostart file, model folders, saved COD files and reports in the
// per-user folder "Velunor/VelunorUpdater/" under the local application data folder, and
// reads the COD files shipped beside the program from there. A folder the user can write
// is used as it is.
void PlaceInstalledCopy(Platform& platform, const std::string& programFolder,
                        bool programFolderReadOnly, const std::string& localAppData);

// %LOCALAPPDATA% as UTF-8 ("" when unset).
std::string LocalAppData();

// The root folder: the override when it is set; else "C:/" when a file can be created
// there; else the per-user folder "Velunor/VelunorUpdater/" under the local application
// data folder (a normal user may not write the root of drive C). Always ends in "/".
std::string RootFolderFor(const std::string& rootOverride, bool driveRootWritable,
                          const std::string& localAppData);

// "\" becomes "/".
std::string WithForwardSlashes(std::string path);

// Files are opened in binary mode by the Win32 calls; ReplaceFile is WriteFileAtomically
// (platform/AtomicFile.h) with MoveFileExW; EnsureFolder is platform/Folders.h.
class Win32FileStore final : public FileStore {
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
