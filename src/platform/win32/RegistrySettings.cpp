#include "platform/win32/RegistrySettings.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "core/TypedText.h"
#include "platform/SystemErrors.h"
#include "platform/win32/WideText.h"

namespace velunor {

namespace {

HKEY RootHandle(RegistryKey::Root root) {
  return root == RegistryKey::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Values go through the wide calls: the registry keeps UTF-16, and the ANSI calls would
// turn every character outside the ANSI code page into "?" and read a value another
// program stored outside it the same way. A value is the whole text (core/TypedText.h), a
// "€" or "Δ" the operator typed included.
std::optional<std::string> ReadString(const RegistryKey& where, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(RootHandle(where.root), WideFromLatin1(where.path).c_str(), 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const std::wstring valueName = WideFromLatin1(name);
  std::optional<std::string> result;
  DWORD type = 0;
  DWORD size = 0;
  // The size first, then the value; a value changed in between is asked for again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
      break;
    }
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = size;
    const LONG status = RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(data.data()), &got);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS || type != REG_SZ) break;
    data.resize(got / sizeof(wchar_t));
    // Stored with its terminating zero (or, written by another program, without one).
    const std::size_t end = data.find(L'\0');
    if (end != std::wstring::npos) data.resize(end);
    result = TextFromUtf8(Utf8FromWide(data));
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
  writeProblem_.clear();
  HKEY key = nullptr;
  const LONG opened = RegCreateKeyExW(RootHandle(userKey_.root), WideFromLatin1(userKey_.path).c_str(),
                                      0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                      &key, nullptr);
  if (opened != ERROR_SUCCESS) {
    writeProblem_ = "registry key " + userKey_.path + ": " + SystemErrorText(static_cast<SystemErrorCode>(opened));
    return;
  }
  // A text ends at its first zero byte, as a REG_SZ value does.
  const std::wstring text = WideFromUtf8(TextToUtf8(value.substr(0, value.find('\0'))));
  const LONG set = RegSetValueExW(key, WideFromLatin1(name).c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(text.c_str()),
                                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  if (set != ERROR_SUCCESS) {
    writeProblem_ = "registry value " + name + ": " + SystemErrorText(static_cast<SystemErrorCode>(set));
  }
  RegCloseKey(key);
}

bool DeleteRegistryTree(const RegistryKey& key) {
  const LONG status = RegDeleteTreeW(RootHandle(key.root), WideFromLatin1(key.path).c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace velunor
