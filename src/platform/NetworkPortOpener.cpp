#include "platform/NetworkPortOpener.h"

#include <algorithm>

#include "core/NetworkPortName.h"
#include "core/SettingNames.h"
#include "platform/NetworkPort.h"
#include "platform/TcpSocket.h"

namespace velunor {

namespace {

std::string Endpoint(const NetworkPortAddress& address) {
  const bool ipv6 = address.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

std::string ConnectRefusalText(ConnectFailure failure, const NetworkPortAddress& address,
                               const std::string& detail, std::uint32_t timeoutMs) {
  switch (failure) {
    case ConnectFailure::Refused:
      return "connection refused - no device server listens at " + Endpoint(address);
    case ConnectFailure::TimedOut:
      return "timed out - " + Endpoint(address) + " did not answer within " +
             std::to_string(timeoutMs / 1000) + " s";
    case ConnectFailure::HostNotFound:
      return "host not found - " + address.host + " is not a known host name";
    default:
      return detail.empty() ? "the connection failed" : detail;
  }
}

}  // namespace

Opened<SerialPort> NetworkPortOpener::Open(const std::string& name) {
  if (!IsNetworkPortName(name)) return local_.Open(name);
  NetworkPortAddress address;
  std::string problem;
  if (!ParseNetworkPortName(name, address, problem)) return Opened<SerialPort>::Refused(problem);
  ConnectFailure failure = ConnectFailure::None;
  std::string detail;
  std::unique_ptr<TcpSocket> socket =
      ConnectTcp(address.host, address.port, connectTimeoutMs_, failure, detail);
  if (!socket) {
    return Opened<SerialPort>::Refused(
        ConnectRefusalText(failure, address, detail, connectTimeoutMs_));
  }
  auto port = std::make_unique<NetworkPort>(std::move(socket), address.kind);
  if (address.kind == NetworkPortKind::RawTcp) {
    return Opened<SerialPort>::Done(std::move(port), kRawSocketNote);
  }
  Result negotiated = port->Negotiate(connectTimeoutMs_);
  if (!negotiated) return Opened<SerialPort>::Refused(negotiated.reason());
  return Opened<SerialPort>::Done(std::move(port), negotiated.note());
}

std::vector<std::string> NetworkPortOpener::CandidatePorts() {
  std::vector<std::string> ports = local_.CandidatePorts();
  if (settings_ == nullptr) return ports;
  const std::optional<std::string> last = settings_->Get(setting::kLastPort);
  NetworkPortAddress address;
  std::string problem;
  if (last && ParseNetworkPortName(*last, address, problem) &&
      std::find(ports.begin(), ports.end(), *last) == ports.end()) {
    ports.push_back(*last);
  }
  return ports;
}

bool NetworkPortOpener::Offerable(const std::string& name) {
  if (!IsNetworkPortName(name)) return local_.Offerable(name);
  NetworkPortAddress address;
  std::string problem;
  return ParseNetworkPortName(name, address, problem);
}

std::string NetworkPortOpener::NoPortsReason(const std::vector<std::string>& candidates) {
  std::vector<std::string> local;
  for (const std::string& name : candidates) {
    if (!IsNetworkPortName(name)) local.push_back(name);
  }
  return local_.NoPortsReason(local);
}

std::string NetworkPortOpener::Describe(const std::string& name) {
  if (!IsNetworkPortName(name)) return local_.Describe(name);
  NetworkPortAddress address;
  std::string problem;
  if (!ParseNetworkPortName(name, address, problem)) return {};
  return address.kind == NetworkPortKind::Rfc2217 ? "network port (RFC 2217 device server)"
                                                  : "network port (raw TCP server)";
}

}  // namespace velunor
