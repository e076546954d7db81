// src/platform/NetworkPortOpener.h
//
// The port opener of the programs: a network port name (core/NetworkPortName.h) is
// connected here, within kConnectTimeoutMs, as a NetworkPort (negotiated when it is RFC
// 2217); every other name goes to the local opener behind it. A refusal is worded as the
// local ones are: "connection refused", "timed out" or "host not found" first, then a hint.
// A raw port opens with a note (the caller logs it) that the server must hold the line at
// 9600 8E1 and that breaks cannot be sent; an RFC 2217 port with a note of what the server
// did not confirm. A network name is offered without connecting (the port page touches no
// line the operator did not choose). The port list is the local one, then the remembered
// "Last Port" when it is a valid network name not listed already.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/SerialPort.h"
#include "core/SettingsStore.h"

namespace velunor {

inline constexpr std::uint32_t kConnectTimeoutMs = 5000;

inline constexpr const char* kRawSocketNote =
    "a raw TCP port carries bytes only: the device server must itself be set to 9600 baud, "
    "8 data bits, even parity, 1 stop bit, and breaks cannot be sent";

class NetworkPortOpener final : public PortOpener {
 public:
  // `settings` (may be null) is where the remembered port is read; both outlive the opener.
  NetworkPortOpener(PortOpener& local, SettingsStore* settings, std::uint32_t connectTimeoutMs = kConnectTimeoutMs)
      : local_(local), settings_(settings), connectTimeoutMs_(connectTimeoutMs) {}

  Opened<SerialPort> Open(const std::string& name) override;
  std::vector<std::string> CandidatePorts() override;
  bool Offerable(const std::string& name) override;
  std::string NoPortsReason(const std::vector<std::string>& candidates) override;
  std::string Describe(const std::string& name) override;

 private:
  PortOpener& local_;
  SettingsStore* settings_;
  std::uint32_t connectTimeoutMs_;
};

}  // namespace velunor
