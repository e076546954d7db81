// The Winsock layer under the network port, under wine: a raw port on the loopback gets a
// server's bytes and sends its own, a server that closes makes it a vanished port, and a
// port nothing listens on is refused as such.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/SettingsStore.h"
#include "platform/NetworkPortOpener.h"

namespace velunor {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct NoLocalPorts final : PortOpener {
  Opened<SerialPort> Open(const std::string&) override { return Opened<SerialPort>::Refused("local"); }
  std::vector<std::string> CandidatePorts() override { return {}; }
};

// Winsock for the test's own server socket.
class TestWinsock : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override { WSACleanup(); }

  // A listening socket on 127.0.0.1 and its port.
  SOCKET Listen(std::uint16_t& port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return s;
  }
};

TEST_F(TestWinsock, RawPortOnTheLoopbackAndItsEnd) {
  std::uint16_t port = 0;
  SOCKET listener = Listen(port);
  ASSERT_EQ(listen(listener, 1), 0);
  Bytes seen;
  std::thread server([&] {
    SOCKET connection = accept(listener, nullptr, nullptr);
    const char hello[] = {'\x06', '\xFF', '\x30'};
    send(connection, hello, sizeof hello, 0);
    char into[16];
    const int n = recv(connection, into, sizeof into, 0);
    if (n > 0) seen.assign(into, into + n);
    closesocket(connection);
  });
  NoLocalPorts local;
  NetworkPortOpener opener(local, nullptr, 3000);
  Opened<SerialPort> opened = opener.Open("socket://127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(opened) << opened.reason();
  EXPECT_EQ(opened.note(), kRawSocketNote);
  Bytes got;
  for (int round = 0; round < 300 && got.size() < 3; ++round) {
    opened->WaitReadable(10);
    std::uint8_t into[8];
    const std::size_t n = opened->Read(into);
    got.insert(got.end(), into, into + n);
  }
  EXPECT_EQ(got, (Bytes{0x06, 0xFF, 0x30}));
  opened->Write(Bytes{0x05});
  for (int round = 0; round < 300 && !opened->Vanished(); ++round) opened->WaitReadable(10);
  EXPECT_TRUE(opened->Vanished());
  server.join();
  closesocket(listener);
  EXPECT_EQ(seen, Bytes{0x05});
}

TEST_F(TestWinsock, NothingListeningIsConnectionRefused) {
  std::uint16_t port = 0;
  SOCKET bound = Listen(port);   // bound, never listening
  NoLocalPorts local;
  NetworkPortOpener opener(local, nullptr, 3000);
  const Opened<SerialPort> refused = opener.Open("rfc2217://127.0.0.1:" + std::to_string(port));
  closesocket(bound);
  EXPECT_FALSE(refused);
  EXPECT_TRUE(refused.reason().starts_with("connection refused")) << refused.reason();
}

}  // namespace
}  // namespace velunor
