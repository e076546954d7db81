#include "core/NetworkPortName.h"

#include <gtest/gtest.h>

namespace velunor {
namespace {

struct NameCase {
  const char* name;
  bool valid;
  NetworkPortKind kind;
  const char* host;
  std::uint16_t port;
  const char* problem;   // a part of the refusal
};

const NameCase kNameCases[] = {
    {"rfc2217://192.168.1.20:4001", true, NetworkPortKind::Rfc2217, "192.168.1.20", 4001, ""},
    {"socket://10.0.0.5:23", true, NetworkPortKind::RawTcp, "10.0.0.5", 23, ""},
    {"RFC2217://devserver.lab.example:2217", true, NetworkPortKind::Rfc2217, "devserver.lab.example", 2217, ""},
    {"socket://[::1]:7000", true, NetworkPortKind::RawTcp, "::1", 7000, ""},
    {"rfc2217://[fe80::1:2]:1", true, NetworkPortKind::Rfc2217, "fe80::1:2", 1, ""},
    {"socket://localhost:65535", true, NetworkPortKind::RawTcp, "localhost", 65535, ""},
    {"socket://localhost:0", false, NetworkPortKind::RawTcp, "", 0, "1 to 65535"},
    {"socket://localhost:65536", false, NetworkPortKind::RawTcp, "", 0, "1 to 65535"},
    {"socket://localhost:12a", false, NetworkPortKind::RawTcp, "", 0, "1 to 65535"},
    {"socket://localhost:", false, NetworkPortKind::RawTcp, "", 0, "1 to 65535"},
    {"socket://localhost", false, NetworkPortKind::RawTcp, "", 0, "HOST:PORT"},
    {"rfc2217://:4001", false, NetworkPortKind::Rfc2217, "", 0, "no host"},
    {"rfc2217://::1:4001", false, NetworkPortKind::Rfc2217, "", 0, "in brackets"},
    {"rfc2217://[::1:4001", false, NetworkPortKind::Rfc2217, "", 0, "closing bracket"},
    {"rfc2217://[::1]4001", false, NetworkPortKind::Rfc2217, "", 0, "HOST:PORT"},
    {"rfc2217://[host]:4001", false, NetworkPortKind::Rfc2217, "", 0, "not an IPv6"},
    {"rfc2217://bad_host:4001", false, NetworkPortKind::Rfc2217, "", 0, "not a valid"},
    {"rfc2217://-lead.example:4001", false, NetworkPortKind::Rfc2217, "", 0, "not a valid"},
    {"rfc2217://a..b:4001", false, NetworkPortKind::Rfc2217, "", 0, "not a valid"},
    {"rfc2217://host name:4001", false, NetworkPortKind::Rfc2217, "", 0, "not a valid"},
    {"telnet://host:23", false, NetworkPortKind::Rfc2217, "", 0, "rfc2217://HOST:PORT"},
    {"/dev/ttyUSB0", false, NetworkPortKind::Rfc2217, "", 0, "rfc2217://HOST:PORT"},
};

TEST(NetworkPortName, ParsesTheTwoSchemesAndRefusesTheRestWithAReason) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.name);
    NetworkPortAddress address;
    std::string problem;
    ASSERT_EQ(ParseNetworkPortName(c.name, address, problem), c.valid) << problem;
    if (c.valid) {
      EXPECT_EQ(address.kind, c.kind);
      EXPECT_EQ(address.host, c.host);
      EXPECT_EQ(address.port, c.port);
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

TEST(NetworkPortName, OnlyTheSchemesMakeANetworkName) {
  EXPECT_TRUE(IsNetworkPortName("rfc2217://x"));
  EXPECT_TRUE(IsNetworkPortName("Socket://"));
  EXPECT_FALSE(IsNetworkPortName("/dev/ttyS0"));
  EXPECT_FALSE(IsNetworkPortName("COM3"));
  EXPECT_FALSE(IsNetworkPortName("socket:/x:1"));
}

}  // namespace
}  // namespace velunor
