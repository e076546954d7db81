#include "core/NetworkPortName.h"

#include <cctype>
#include <string_view>

#include "core/TextCase.h"

namespace velunor {

namespace {

constexpr std::string_view kRfc2217Scheme = "rfc2217://";
constexpr std::string_view kRawScheme = "socket://";
constexpr std::size_t kHostNameLimit = 253;

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// An IPv6 address's characters (hex digits, colons, dots of an embedded IPv4 address), at
// least two colons; the socket layer judges the rest.
bool LooksLikeIpv6(std::string_view text) {
  std::size_t colons = 0;
  for (char c : text) {
    if (c == ':') ++colons;
    else if (!IsHex(c) && c != '.') return false;
  }
  return colons >= 2;
}

// Letters, digits, hyphens and dots, as host names and IPv4 addresses are written; no
// label empty or beginning or ending with a hyphen.
bool IsHostName(std::string_view text) {
  if (text.empty() || text.size() > kHostNameLimit) return false;
  std::size_t labelStart = 0;
  for (std::size_t k = 0; k <= text.size(); ++k) {
    if (k == text.size() || text[k] == '.') {
      const std::string_view label = text.substr(labelStart, k - labelStart);
      if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
        return false;
      }
      labelStart = k + 1;
      continue;
    }
    const char c = text[k];
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-') return false;
  }
  return true;
}

}  // namespace

bool IsNetworkPortName(const std::string& name) {
  return StartsWithNoCase(name, kRfc2217Scheme) || StartsWithNoCase(name, kRawScheme);
}

bool ParseNetworkPortName(const std::string& name, NetworkPortAddress& address,
                          std::string& problem) {
  std::string_view rest = name;
  if (StartsWithNoCase(rest, kRfc2217Scheme)) {
    address.kind = NetworkPortKind::Rfc2217;
    rest.remove_prefix(kRfc2217Scheme.size());
  } else if (StartsWithNoCase(rest, kRawScheme)) {
    address.kind = NetworkPortKind::RawTcp;
    rest.remove_prefix(kRawScheme.size());
  } else {
    problem = "the name is not rfc2217://HOST:PORT or socket://HOST:PORT";
    return false;
  }
  std::string_view host;
  std::string_view portText;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      problem = "the IPv6 address has no closing bracket";
      return false;
    }
    host = rest.substr(1, close - 1);
    if (!LooksLikeIpv6(host)) {
      problem = "the address in brackets is not an IPv6 address";
      return false;
    }
    rest.remove_prefix(close + 1);
    if (rest.empty() || rest.front() != ':') {
      problem = "the address needs a port number after it (HOST:PORT)";
      return false;
    }
    portText = rest.substr(1);
  } else {
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) {
      problem = "the address needs a port number after it (HOST:PORT)";
      return false;
    }
    host = rest.substr(0, colon);
    portText = rest.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) {
      problem = "an IPv6 address must be written in brackets ([ADDRESS]:PORT)";
      return false;
    }
    if (!IsHostName(host)) {
      problem = host.empty() ? "the address has no host" : "the host is not a valid name or address";
      return false;
    }
  }
  if (portText.empty() || portText.size() > 5) {
    problem = "the port number must be 1 to 65535";
    return false;
  }
  unsigned value = 0;
  for (char c : portText) {
    if (c < '0' || c > '9') {
      problem = "the port number must be 1 to 65535";
      return false;
    }
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < 1 || value > 65535) {
    problem = "the port number must be 1 to 65535";
    return false;
  }
  address.host = std::string(host);
  address.port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace velunor
