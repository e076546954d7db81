// src/platform/win32/Win32PortDescription.h
//
// What Windows knows of a COM port beyond its name: the device description that Device
// Manager shows ("USB Serial Port (COM3)"), taken from SetupAPI. The present devices of the
// Ports class are walked; the one whose device key's "PortName" value is the port's bare
// name (case aside) gives its friendly name (SPDRP_FRIENDLYNAME, else SPDRP_DEVICEDESC).
// Empty when no such device is registered (a port that a driver makes without a device
// node, such as wine's).
#pragma once

#include <string>

namespace velunor {

std::string Win32PortDescription(const std::string& portName);

// "COM12" for "\\.\COM12" and for "com12"; the name itself, upper-cased, otherwise.
std::string BareComName(const std::string& portName);

}  // namespace velunor
