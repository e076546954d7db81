// src/core/NetworkPortName.h
//
// A port name that names a serial line on the network instead of a local device:
// "rfc2217://HOST:PORT" (a device server speaking the telnet COM port control, which carries
// the line settings and break) or "socket://HOST:PORT" (a raw TCP server that passes bytes
// only). HOST is an IPv4 address, an IPv6 address in brackets or a host name; PORT is 1 to
// 65535. The scheme is matched without regard to case. ParseNetworkPortName refuses
// anything else with a reason for the operator; IsNetworkPortName only says whether the
// name begins with one of the two schemes (a name that does is never a local device).
#pragma once

#include <cstdint>
#include <string>

namespace velunor {

enum class NetworkPortKind { Rfc2217, RawTcp };

struct NetworkPortAddress {
  NetworkPortKind kind = NetworkPortKind::Rfc2217;
  std::string host;          // without the brackets of an IPv6 address
  std::uint16_t port = 0;
};

bool IsNetworkPortName(const std::string& name);

// True with `address` filled in, else false with `problem` saying what is wrong.
bool ParseNetworkPortName(const std::string& name, NetworkPortAddress& address,
                          std::string& problem);

}  // namespace velunor
