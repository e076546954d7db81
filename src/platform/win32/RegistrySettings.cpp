#include "platform/win32/RegistrySettings.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace velunor {

namespace {

HKEY RootHandle(RegistryKey::Root root) {
  return root == RegistryKey::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::optional<std::string> ReadString(const RegistryKey& where, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(RootHandle(where.root), where.path.c_str(), 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::string> result;
  DWORD type = 0;
  DWORD size = 0;
  // The size first, then the value; a value changed in between is asked for again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
      break;
    }
    std::string data(size, '\0');
    DWORD got = size;
    const LONG status = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(data.data()), &got);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS || type != REG_SZ) break;
    data.resize(got);
    // Stored with its terminating zero (or, written by another program, without one).
    const std::size_t end = data.find('\0');
    if (end != std::string::npos) data.resize(end);
    result = std::move(data);
    break;
  }
  RegCloseKey(key);
  return result;
}

}  // namespace

std::optional<std::string> RegistrySettings::Get(const std::string& name) {
  if (auto value = ReadString(userKey_, name)) return value;
  return ReadString(fallbackKey_, name);
}

void RegistrySettings::Put(const std::string& name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(RootHandle(userKey_.root), userKey_.path.c_str(), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  // A text ends at its first zero byte, as a REG_SZ value does.
  const std::string text = value.substr(0, value.find('\0'));
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

bool DeleteRegistryTree(const RegistryKey& key) {
  const LONG status = RegDeleteTreeA(RootHandle(key.root), key.path.c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace velunor
