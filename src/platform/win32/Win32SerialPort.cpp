#include "platform/win32/Win32SerialPort.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <iterator>
#include <string>

#include "core/TypedText.h"
#include "platform/SystemErrors.h"
#include "platform/win32/Win32PortDescription.h"
#include "platform/win32/WideText.h"

namespace velunor {

namespace {

constexpr int kPortCount = 40;
constexpr int kLastShortName = 9;   // COM1..COM9 open by their short names
constexpr DWORD kQueueSize = 1024;
constexpr DWORD kPollSleepMs = 1;

HANDLE Handle(void* handle) { return static_cast<HANDLE>(handle); }

// Every DOS device name the system has: QueryDosDevice without a name lists them all, as
// zero-ended names one after another; the buffer grows until they fit.
std::wstring DosDeviceNames() {
  std::wstring names(64 * 1024, L'\0');
  for (int attempt = 0; attempt < 6; ++attempt) {
    const DWORD length = QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()));
    if (length != 0) {
      names.resize(length);
      return names;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    names.resize(names.size() * 2);
  }
  return {};
}

std::string PortName(int number) {
  return (number <= kLastShortName ? "COM" : "\\\\.\\COM") + std::to_string(number);
}

}  // namespace

std::vector<int> ComPortNumbersIn(std::wstring_view deviceNames) {
  std::vector<int> numbers;
  std::size_t at = 0;
  while (at < deviceNames.size()) {
    std::size_t end = deviceNames.find(L'\0', at);
    if (end == std::wstring_view::npos) end = deviceNames.size();
    const std::wstring_view name = deviceNames.substr(at, end - at);
    at = end + 1;
    if (name.size() < 4 || name.size() > 6) continue;
    if (std::towupper(name[0]) != L'C' || std::towupper(name[1]) != L'O' || std::towupper(name[2]) != L'M') continue;
    int number = 0;
    bool digits = name[3] != L'0';
    for (std::size_t k = 3; k < name.size() && digits; ++k) {
      digits = name[k] >= L'0' && name[k] <= L'9';
      number = number * 10 + (name[k] - L'0');
    }
    if (digits && number >= 1 && number <= 256) numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// Adds a plain hint to the system's text for the errors whose cause is known; other codes give the
// system's text alone.
std::string PortRefusalText(SystemErrorCode errorCode) {
  const std::string reason = SystemErrorText(errorCode);
  switch (errorCode) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return reason + " - the port is in use by another program";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
      return reason + " - the port is not found or unplugged";
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_HANDLE:
      return reason + " - the name is not a serial port";
    default:
      return reason;
  }
}

std::vector<std::string> Win32PortNames() {
  std::vector<std::string> names;
  for (int n = 1; n <= kPortCount; ++n) names.push_back(PortName(n));
  return names;
}

Opened<SerialPort> Win32PortOpener::Open(const std::string& name) {
  const HANDLE port = CreateFileW(WidePath(TextToUtf8(name)).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) return Opened<SerialPort>::Refused(PortRefusalText(GetLastError()));
  DCB line{};
  line.DCBlength = sizeof line;
  if (!GetCommState(port, &line)) {
    // A file or another device: not a port the PLC can be on.
    const DWORD error = GetLastError();
    CloseHandle(port);
    return Opened<SerialPort>::Refused(
        PortRefusalText(error == ERROR_SUCCESS ? ERROR_INVALID_FUNCTION : error));
  }
  line.BaudRate = CBR_9600;
  line.fBinary = TRUE;
  line.ByteSize = 8;
  line.Parity = NOPARITY;
  line.StopBits = ONESTOPBIT;
  SetCommState(port, &line);
  line.Parity = EVENPARITY;
  line.fParity = TRUE;
  line.fErrorChar = FALSE;
  line.fAbortOnError = FALSE;
  std::string note;
  if (!SetCommState(port, &line)) {
    note = "Even parity refused (" + SystemErrorText(GetLastError()) + "); the line stays 8N1";
  }
  SetupComm(port, kQueueSize, kQueueSize);
  COMMTIMEOUTS timeouts{};
  GetCommTimeouts(port, &timeouts);
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  SetCommTimeouts(port, &timeouts);
  return Opened<SerialPort>::Done(std::make_unique<Win32SerialPort>(port), note);
}

std::vector<std::string> Win32PortOpener::CandidatePorts() {
  std::vector<std::string> names = Win32PortNames();
  for (const int number : ComPortNumbersIn(DosDeviceNames())) {
    if (number > kPortCount) names.push_back(PortName(number));
  }
  return names;
}

bool Win32PortOpener::Offerable(const std::string& name) {
  // QueryDosDevice takes the bare device name: "COM12", not "\\.\COM12".
  const std::string device = name.rfind("\\\\.\\", 0) == 0 ? name.substr(4) : name;
  wchar_t target[1024];
  const std::wstring wide(device.begin(), device.end());
  if (QueryDosDeviceW(wide.c_str(), target, static_cast<DWORD>(std::size(target))) != 0) return true;
  const DWORD error = GetLastError();
  // A link the system lists but does not resolve by its name alone (a port added as a DOS
  // device link) is there all the same.
  const std::size_t digits = device.find_first_of("0123456789");
  if (digits != std::string::npos && digits == 3) {
    const std::vector<int> listed = ComPortNumbersIn(DosDeviceNames());
    const int number = std::atoi(device.c_str() + 3);
    if (std::binary_search(listed.begin(), listed.end(), number) && PortName(number).ends_with(device)) return true;
  }
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  // A system that cannot say: the open tells, as it always did.
  return PortOpener::Offerable(name);
}

std::string Win32PortOpener::Describe(const std::string& name) { return Win32PortDescription(name); }

Win32SerialPort::~Win32SerialPort() { CloseHandle(Handle(handle_)); }

// gone_ is never reset, so a vanished port stays vanished until it is opened anew. Other errors
// leave the port in use.
void Win32SerialPort::NoteFailure(unsigned long error) {
  switch (error) {
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_REMOVED:
    case ERROR_OPERATION_ABORTED:
    case ERROR_GEN_FAILURE:
    case ERROR_DEV_NOT_EXIST:
      gone_ = true;
      break;
    default:
      break;
  }
}

// ClearCommError also clears the errors it reports, so they are added to faults_ here or they
// would be lost. Callers check gone_ first.
bool Win32SerialPort::Poll(std::size_t& waiting) {
  waiting = 0;
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(Handle(handle_), &errors, &status)) {
    NoteFailure(GetLastError());
    return false;
  }
  if ((errors & CE_RXPARITY) != 0) faults_ |= kParityError;
  if ((errors & CE_FRAME) != 0) faults_ |= kFramingError;
  if ((errors & (CE_OVERRUN | CE_RXOVER)) != 0) faults_ |= kReceiveOverrun;
  waiting = status.cbInQue;
  return true;
}

void Win32SerialPort::Write(std::span<const std::uint8_t> bytes) {
  if (gone_) return;
  std::size_t done = 0;
  // The driver may take part of the bytes: if 6 of 10 go, the next round sends 4 from offset 6.
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(Handle(handle_), bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                   &written, nullptr)) {
      NoteFailure(GetLastError());
      return;   // a failed write is not reported
    }
    // Success with nothing written, as after a write time-out, would otherwise repeat without end.
    if (written == 0) return;
    done += written;
  }
}

std::size_t Win32SerialPort::Read(std::span<std::uint8_t> into) {
  if (into.empty() || gone_) return 0;
  DWORD got = 0;
  if (!ReadFile(Handle(handle_), into.data(), static_cast<DWORD>(into.size()), &got, nullptr)) {
    NoteFailure(GetLastError());
    return 0;
  }
  // The errors of the bytes just read are noted now, before anything judges them.
  std::size_t waiting = 0;
  // Called for its effect on faults_; the count is dropped. If the device vanishes here, the bytes
  // already read are still returned.
  Poll(waiting);
  return got;
}

std::size_t Win32SerialPort::BytesWaiting() {
  std::size_t waiting = 0;
  if (gone_ || !Poll(waiting)) return 0;
  return waiting;
}

// Polls first to include errors not yet collected, then clears them, so each is handed out once. A
// vanished port still gives those noted earlier.
unsigned Win32SerialPort::TakeLineFaults() {
  std::size_t waiting = 0;
  if (!gone_) Poll(waiting);
  const unsigned faults = faults_;
  faults_ = 0;
  return faults;
}

bool Win32SerialPort::WaitReadable(std::uint32_t timeoutMs) {
  const DWORD t0 = GetTickCount();
  for (;;) {
    if (BytesWaiting() > 0) return true;
    // Checked after the bytes, so a time-out of 0 still polls once, and a port that vanishes ends
    // the wait early. The unsigned difference survives the tick count's wrap: from 0xFFFFFFF0 to
    // 0x10 is 32 ms.
    if (gone_ || GetTickCount() - t0 >= timeoutMs) return false;
    Sleep(kPollSleepMs);
  }
}

// Several actions can be combined in one call; with no known bit set, the driver is not called.
void Win32SerialPort::Purge(unsigned what) {
  DWORD flags = 0;
  if (what & kPurgeReceive) flags |= PURGE_RXCLEAR;
  if (what & kPurgeTransmit) flags |= PURGE_TXCLEAR;
  if (what & kAbortTransmit) flags |= PURGE_TXABORT;
  if (flags != 0) PurgeComm(Handle(handle_), flags);
}

// The break lasts until a call with false, so its length is the caller's to time.
void Win32SerialPort::SetBreak(bool on) {
  if (on) {
    SetCommBreak(Handle(handle_));
  } else {
    ClearCommBreak(Handle(handle_));
  }
}

}  // namespace velunor
