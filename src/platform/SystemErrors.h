// src/platform/SystemErrors.h
//
// The system's words for a failed call, worded in one place per platform: SystemErrorText
// is the system's own text of an error code, PortRefusalText that text followed by a hint
// for the operator when a port does not open (no permission, in use, not found, not a
// serial port). The code is errno on POSIX and GetLastError on Windows; posix/ and win32/
// each define both.
#pragma once

#include <string>

namespace velunor {

#ifdef _WIN32
using SystemErrorCode = unsigned long;   // a DWORD from GetLastError
#else
using SystemErrorCode = int;             // an errno value
#endif

std::string SystemErrorText(SystemErrorCode code);
std::string PortRefusalText(SystemErrorCode code);

}  // namespace velunor
