#include "platform/win32/Win32PortDescription.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <setupapi.h>

#include <cwctype>
#include <iterator>
#include <string>

#include "platform/win32/WideText.h"

namespace velunor {

namespace {

// The Ports (COM and LPT) device setup class.
constexpr GUID kPortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// The "PortName" value of the device's hardware key, empty when it has none.
std::wstring DevicePortName(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) return {};
  wchar_t value[256] = {};
  DWORD type = 0;
  DWORD size = sizeof(value) - sizeof(wchar_t);
  const LONG status = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return {};
  return std::wstring(value, wcsnlen(value, std::size(value)));
}

std::wstring DeviceText(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
  wchar_t text[512] = {};
  DWORD type = 0;
  if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, property, &type, reinterpret_cast<BYTE*>(text),
                                         sizeof(text) - sizeof(wchar_t), nullptr) ||
      type != REG_SZ) {
    return {};
  }
  return std::wstring(text, wcsnlen(text, std::size(text)));
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

}  // namespace

std::string BareComName(const std::string& portName) {
  std::string bare = portName.rfind("\\\\.\\", 0) == 0 ? portName.substr(4) : portName;
  for (char& c : bare) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return bare;
}

std::string Win32PortDescription(const std::string& portName) {
  const std::wstring wanted = Upper(WideFromUtf8(BareComName(portName)));
  HDEVINFO devices = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return {};
  std::wstring description;
  SP_DEVINFO_DATA device = {};
  device.cbSize = sizeof(device);
  for (DWORD index = 0; description.empty() && SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
    if (Upper(DevicePortName(devices, device)) != wanted) continue;
    description = DeviceText(devices, device, SPDRP_FRIENDLYNAME);
    if (description.empty()) description = DeviceText(devices, device, SPDRP_DEVICEDESC);
  }
  SetupDiDestroyDeviceInfoList(devices);
  return Utf8FromWide(description);
}

}  // namespace velunor
