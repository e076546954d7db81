// src/platform/win32/Win32SerialPort.h
//
// The serial port on Windows. Win32PortOpener opens the name unchanged with CreateFileW
// ("COM3" and "\\.\COM12" alike), for reading and writing, not shared, no overlapped I/O;
// a name that is not a communications device (GetCommState fails) is refused. The line is
// then set with SetCommState to 9600 baud, 8 data bits, no parity, 1 stop bit, and even
// parity with its check of received bytes (fParity; no error character, no abort on error)
// in a second call: a driver that refuses it (wine on a pseudo-terminal answers
// error 87) leaves the port usable, and the refusal is handed back as a note. Queues of 1024
// bytes are requested; COMMTIMEOUTS {MAXDWORD, 0, 0} make every read return at once; the
// write time-outs stay as the port had them. The port list is COM1 to COM9 and
// "\\.\COM10" to "\\.\COM40", each tried by the caller.
//
// Win32SerialPort: ReadFile returns what has arrived; WriteFile blocks until the driver has
// the bytes; BytesWaiting is ClearCommError's receive count, and the line errors it reports
// (CE_RXPARITY, CE_FRAME, CE_OVERRUN, CE_RXOVER) are kept for TakeLineFaults, as they are
// after every read; a write, read or poll that fails with the device gone
// (ERROR_BAD_COMMAND, ERROR_DEVICE_REMOVED, ERROR_OPERATION_ABORTED, ERROR_GEN_FAILURE)
// makes the port Vanished; WaitReadable polls that count with 1 ms sleeps (WaitCommEvent completes at
// once under wine, and read time-outs of the "MAXDWORD, MAXDWORD, N" kind always wait the
// whole N there); Purge is PurgeComm; SetBreak is SetCommBreak / ClearCommBreak.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/SerialPort.h"

namespace velunor {

class Win32SerialPort final : public SerialPort {
 public:
  explicit Win32SerialPort(void* handle) : handle_(handle) {}
  ~Win32SerialPort() override;
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;

  void Write(std::span<const std::uint8_t> bytes) override;
  std::size_t Read(std::span<std::uint8_t> into) override;
  std::size_t BytesWaiting() override;
  bool WaitReadable(std::uint32_t timeoutMs) override;
  void Purge(unsigned what) override;
  void SetBreak(bool on) override;
  unsigned TakeLineFaults() override;
  bool Vanished() override { return gone_; }

 private:
  // ClearCommError: the receive count, the line errors noted; false when it failed.
  bool Poll(std::size_t& waiting);
  void NoteFailure(unsigned long error);

  void* handle_;   // the HANDLE of the port
  unsigned faults_ = 0;
  bool gone_ = false;
};

// Offerable asks the system whether the COM device exists (QueryDosDevice) instead of
// opening it, so listing the ports never raises a line's DTR or changes its settings; a port
// another program holds is offered and then refused with its reason when it is chosen.
// Describe gives the device description (platform/win32/Win32PortDescription.h), so a
// station's slot can be told from the adapter behind it.
class Win32PortOpener final : public PortOpener {
 public:
  Opened<SerialPort> Open(const std::string& name) override;
  std::vector<std::string> CandidatePorts() override;
  bool Offerable(const std::string& name) override;
  std::string Describe(const std::string& name) override;
};

// "COM1" .. "COM9", then "\\.\COM10" .. "\\.\COM40". CandidatePorts lists these and then
// every higher COM port the system has as a DOS device (QueryDosDevice lists them).
std::vector<std::string> Win32PortNames();

// The numbers of the COM ports (COM1 to COM256, any case) among zero-separated DOS device
// names, as QueryDosDevice lists them; ascending, each once.
std::vector<int> ComPortNumbersIn(std::wstring_view deviceNames);

}  // namespace velunor
