// src/platform/win32/RegistrySettings.h
//
// The settings store in the Windows registry: string values (REG_SZ, stored with their
// terminating zero) of the key "Software\Velunor\VelunorUpdater". Put writes under
// HKEY_CURRENT_USER, creating the key, since a normal user cannot write
// HKEY_LOCAL_MACHINE. Get reads HKEY_CURRENT_USER first and, where the value is missing
// there, HKEY_LOCAL_MACHINE, so settings an earlier installation stored for the machine
// are still found. Nothing is cached; a value that is not a string reads as missing.
#pragma once

#include <optional>
#include <string>

#include "core/SettingsStore.h"

namespace velunor {

// One registry key: a predefined root (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE)
// and the path below it.
struct RegistryKey {
  enum Root { CurrentUser, LocalMachine };
  Root root = CurrentUser;
  std::string path;
};

inline constexpr const char* kSettingsKeyPath = "Software\\Velunor\\VelunorUpdater";

class RegistrySettings final : public SettingsStore {
 public:
  RegistrySettings()
      : RegistrySettings({RegistryKey::CurrentUser, kSettingsKeyPath},
                         {RegistryKey::LocalMachine, kSettingsKeyPath}) {}
  // Written and read first, then read where a value is missing (a test uses its own keys).
  RegistrySettings(RegistryKey userKey, RegistryKey fallbackKey)
      : userKey_(std::move(userKey)), fallbackKey_(std::move(fallbackKey)) {}

  std::optional<std::string> Get(const std::string& name) override;
  void Put(const std::string& name, const std::string& value) override;
  // Why the last Put could not store its value (the key or the value refused), for the run
  // to report; empty when it was stored.
  std::string WriteProblem() const override { return writeProblem_; }

 private:
  RegistryKey userKey_;
  std::string writeProblem_;
  RegistryKey fallbackKey_;
};

// Removes a key with everything below it (for tests); true when it is gone.
bool DeleteRegistryTree(const RegistryKey& key);

}  // namespace velunor
