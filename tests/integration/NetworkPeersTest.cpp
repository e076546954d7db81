// The network peers of the network-port tests, checked on their own: ser2net started by a
// test bridges a TCP client to velunor-plc-sim's pseudo-terminal through either accepter,
// and the delaying relay keeps every byte and its order both ways and drops a connection
// when told.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "DelayRelay.h"
#include "LoopbackSocket.h"
#include "Programs.h"
#include "Ser2netServer.h"
#include "TempDir.h"

#if defined(VELUNOR_PLC_SIM_PATH)

namespace velunor {
namespace {

using test::ConnectLoopback;
using test::DelayRelay;
using test::Ser2netAccepter;
using test::Ser2netServer;
using test::SimulatedPlc;
using test::TempDir;

// Reads until `until` is in what came, the peer ends, or 5 s pass. The second member is
// false when the peer ended the connection (an end or a reset).
std::pair<std::string, bool> ReadUntil(int fd, const std::string& until, std::size_t atLeast = 0) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!until.empty() && got.find(until) != std::string::npos) break;
    if (atLeast > 0 && got.size() >= atLeast) break;
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, 50) <= 0) continue;
    char chunk[4096];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return {got, false};
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return {got, true};
}

bool SendText(int fd, const std::string& text) {
  return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}


struct AccepterCase {
  const char* name;
  Ser2netAccepter accepter;
  bool negotiates;   // telnet option negotiation comes before any data
};
const AccepterCase kAccepters[] = {
    {"rfc2217", Ser2netAccepter::Rfc2217, true},
    {"raw", Ser2netAccepter::Raw, false},
};

// A text command through ser2net reaches the simulator on its pseudo-terminal and its reply
// comes back; only the telnet accepter opens with IAC negotiation.
TEST(NetworkPeers, Ser2netBridgesToTheSimulatorsPseudoTerminal) {
  if (Ser2netServer::ProgramPath().empty()) GTEST_SKIP() << "ser2net is not installed";
  for (const auto& c : kAccepters) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    SimulatedPlc plc(dir.path(), "running 1\n", {"--no-pacing"});
    ASSERT_TRUE(plc.ready());
    Ser2netServer server(dir.path(), plc.link(), c.accepter);
    ASSERT_TRUE(server.ready()) << server.Output();
    EXPECT_EQ(server.Url().rfind(c.negotiates ? "rfc2217://127.0.0.1:" : "socket://127.0.0.1:", 0), 0u);
    const int fd = ConnectLoopback(server.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendText(fd, "CR\r"));
    const auto [reply, open] = ReadUntil(fd, "CC\r\n");
    EXPECT_TRUE(open);
    ASSERT_GE(reply.size(), 4u);
    EXPECT_EQ(reply.substr(reply.size() - 4), "CC\r\n");
    EXPECT_EQ(!reply.empty() && static_cast<unsigned char>(reply[0]) == 0xFF, c.negotiates)
        << "first byte " << static_cast<int>(static_cast<unsigned char>(reply[0]));
    close(fd);
    // Killed, the server no longer listens.
    const int port = server.port();
    server.Kill();
    EXPECT_FALSE(test::LoopbackPortListening(port));
  }
}

// An echo server on loopback: one connection, everything it reads it writes back.
class EchoServer {
 public:
  EchoServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      char chunk[4096];
      for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;) send(fd, chunk, static_cast<std::size_t>(n), MSG_NOSIGNAL);
      close(fd);
    });
  }
  ~EchoServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Many small writes through a relay whose jitter is wider than the gaps between them come
// back whole and in order (both directions delayed), and a drop ends the client's connection.
TEST(NetworkPeers, DelayRelayKeepsOrderAndDropsWhenTold) {
  EchoServer echo;
  DelayRelay relay({echo.port(), 15, 10, 7});
  ASSERT_TRUE(relay.listening());
  const int fd = ConnectLoopback(relay.port());
  ASSERT_GE(fd, 0);
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  std::string sent;
  for (int k = 0; k < 300; ++k) {
    const std::string piece = std::to_string(k) + ",";
    ASSERT_TRUE(SendText(fd, piece));
    sent += piece;
    if (k % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto [echoed, open] = ReadUntil(fd, {}, sent.size());
  EXPECT_TRUE(open);
  EXPECT_EQ(echoed, sent);
  EXPECT_EQ(relay.connectionsAccepted(), 1);

  relay.DropConnections();
  const auto [after, stillOpen] = ReadUntil(fd, "never");
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(after, "");
  close(fd);
}

}  // namespace
}  // namespace velunor

#endif
