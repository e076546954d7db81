// The network port against small servers of its own on the loopback: each one a thread
// that accepts one connection and plays a device server's part, with the bytes such a
// server sends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OpenThrough.h"
#include "core/SettingsStore.h"
#include "core/SettingNames.h"
#include "core/TelnetCodec.h"
#include "platform/NetworkPortOpener.h"

namespace velunor {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace telnet;

constexpr std::uint32_t kTestConnectMs = 2000;

void SendAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Listens on 127.0.0.1 (a free port), accepts one connection and hands it to `serve` on a
// thread of its own; the destructor waits for it.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<void(int fd)> serve, bool ipv6 = false) : ipv6_(ipv6) {
    if (ipv6) {
      listener_ = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_addr = in6addr_loopback;
      listening_ = bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                   listen(listener_, 1) == 0;
      socklen_t length = sizeof address;
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
      port_ = ntohs(address.sin6_port);
    } else {
      listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      listening_ = bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                   listen(listener_, 1) == 0;
      socklen_t length = sizeof address;
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
      port_ = ntohs(address.sin_port);
    }
    if (!listening_) return;
    thread_ = std::thread([this, serve = std::move(serve)] {
      pollfd watch{listener_, POLLIN, 0};
      if (poll(&watch, 1, 5000) <= 0) return;
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      serve(fd);
      close(fd);
    });
  }
  ~LoopbackServer() {
    Finish();
    close(listener_);
  }
  // Waits until the server is done with its connection.
  void Finish() {
    if (thread_.joinable()) thread_.join();
  }
  std::string Name(const char* scheme) const {
    return std::string(scheme) + (ipv6_ ? "://[::1]:" : "://127.0.0.1:") + std::to_string(port_);
  }
  bool listening() const { return listening_; }

 private:
  bool ipv6_ = false;
  bool listening_ = false;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// How the RFC 2217 server behaves, and what it saw of the host.
struct ComPortServer {
  bool answerPurge = true;
  bool answerSettings = true;
  std::uint8_t parityAnswer = kParityEven;
  Bytes afterPurge;        // sent, as they are, once the first purge has come
  // Sent on every later purge: bytes still on their way before its answer, then the next
  // reply after it.
  Bytes beforeLaterAnswers;
  Bytes afterLaterAnswers;
  std::mutex mutex;
  Bytes dataSeen;          // the host's data bytes
  std::vector<Bytes> controlsSeen;   // the host's COM port subnegotiations (subcommand first)

  // Answers the host until it closes the connection.
  void Serve(int fd) {
    SendAll(fd, TelnetNegotiation(kDo, kComPortOption));
    TelnetDecoder decoder;
    bool purged = false;
    std::uint8_t raw[512];
    for (;;) {
      const ssize_t n = recv(fd, raw, sizeof raw, 0);
      if (n <= 0) return;
      for (ssize_t k = 0; k < n; ++k) {
        TelnetCommand command;
        const TelnetStep step = decoder.Step(raw[k], command);
        if (step == TelnetStep::Data) {
          std::lock_guard<std::mutex> lock(mutex);
          dataSeen.push_back(raw[k]);
        }
        if (step != TelnetStep::Command || !command.subnegotiation || command.payload.empty()) continue;
        {
          std::lock_guard<std::mutex> lock(mutex);
          controlsSeen.push_back(command.payload);
        }
        Bytes value(command.payload.begin() + 1, command.payload.end());
        const std::uint8_t subcommand = command.payload[0];
        if (subcommand == kSetParity) value = {parityAnswer};
        if (subcommand == kPurgeData && !answerPurge) continue;
        if (subcommand >= kSetBaudRate && subcommand <= kSetStopSize && !answerSettings) continue;
        const bool laterPurge = subcommand == kPurgeData && purged;
        if (laterPurge) SendAll(fd, beforeLaterAnswers);
        if (subcommand != kSetControl) {
          SendAll(fd, TelnetComPortCommand(static_cast<std::uint8_t>(subcommand + kServerOffset), value));
        }
        if (laterPurge) SendAll(fd, afterLaterAnswers);
        if (subcommand == kPurgeData && !purged) {
          purged = true;
          SendAll(fd, afterPurge);
        }
      }
    }
  }
};

std::unique_ptr<SerialPort> OpenNamed(const std::string& name, std::string& reason) {
  struct NoLocalPorts final : PortOpener {
    Opened<SerialPort> Open(const std::string&) override { return Opened<SerialPort>::Refused("local"); }
    std::vector<std::string> CandidatePorts() override { return {"/dev/ttyS0"}; }
  };
  static NoLocalPorts local;   // stateless
  NetworkPortOpener opener(local, nullptr, kTestConnectMs);
  return test::OpenThrough(opener, name, reason);
}

// Reads until `count` data bytes have come or two seconds have passed.
Bytes ReadData(SerialPort& port, std::size_t count) {
  Bytes got;
  for (int round = 0; round < 200 && got.size() < count; ++round) {
    port.WaitReadable(10);
    std::uint8_t into[64];
    const std::size_t n = port.Read(into);
    got.insert(got.end(), into, into + n);
  }
  return got;
}

TEST(NetworkPortOpen, RefusalsSayWhatWentWrong) {
  std::uint16_t closedPort = 0;
  {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    closedPort = ntohs(address.sin_port);
    close(probe);   // bound, never listened: nothing is there
  }
  struct RefusalCase {
    std::string name;
    const char* reasonStart;
  };
  const RefusalCase cases[] = {
      {"rfc2217://127.0.0.1:" + std::to_string(closedPort), "connection refused - no device server listens at 127.0.0.1:"},
      {"socket://127.0.0.1:" + std::to_string(closedPort), "connection refused"},
      {"rfc2217://nosuchhost.invalid:4001", "host not found - nosuchhost.invalid"},
      {"socket://127.0.0.1:99999", "the port number must be 1 to 65535"},
      {"/dev/ttyS0", "local"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    EXPECT_EQ(OpenNamed(c.name, reason), nullptr);
    EXPECT_TRUE(reason.starts_with(c.reasonStart)) << reason;
  }
}

TEST(NetworkPortOpen, AServerThatIsNoComPortServerIsRefused) {
  LoopbackServer server([](int fd) {
    // A telnet server that will not do the COM port control.
    SendAll(fd, TelnetNegotiation(kDont, kComPortOption));
    std::uint8_t raw[64];
    while (recv(fd, raw, sizeof raw, 0) > 0) {
    }
  });
  std::string reason;
  EXPECT_EQ(OpenNamed(server.Name("rfc2217"), reason), nullptr);
  EXPECT_NE(reason.find("refuses the RFC 2217 COM port control"), std::string::npos) << reason;
}

TEST(NetworkPortRfc2217, LineSetDataUnescapedAndTelnetBytesKeptFromTheProtocol) {
  ComPortServer behaviour;
  // The PLC's reply with a 255 in it, a line state notification with the parity error bit
  // and an option request from the server in the middle of it.
  behaviour.afterPurge = {0x06, 0x30, 0xFF, 0xFF, 0xFF, 0xFA, 0x2C, 0x6A, 0x04, 0xFF, 0xF0,
                          0xFF, 0xFB, 0x03, 0x0D, 0x0A};
  LoopbackServer server([&behaviour](int fd) { behaviour.Serve(fd); });
  std::string note;
  std::unique_ptr<SerialPort> port = OpenNamed(server.Name("rfc2217"), note);
  ASSERT_NE(port, nullptr) << note;
  EXPECT_EQ(note, "");
  // The data of the reply, and nothing of the telnet bytes around it.
  EXPECT_EQ(ReadData(*port, 5), (Bytes{0x06, 0x30, 0xFF, 0x0D, 0x0A}));
  EXPECT_EQ(port->BytesWaiting(), 0u);
  EXPECT_EQ(port->TakeLineFaults(), static_cast<unsigned>(kParityError));

  port->Write(Bytes{0x05, 0xFF, 0x31});
  port->SetBreak(true);
  port->SetBreak(false);
  port->Purge(kPurgeReceive);
  port->Purge(kPurgeTransmit);
  port.reset();   // the server's thread ends with the connection
  server.Finish();

  std::lock_guard<std::mutex> lock(behaviour.mutex);
  EXPECT_EQ(behaviour.dataSeen, (Bytes{0x05, 0xFF, 0x31}));
  const std::vector<Bytes> expected = {
      {kSetBaudRate, 0x00, 0x00, 0x25, 0x80}, {kSetDataSize, 8}, {kSetParity, kParityEven},
      {kSetStopSize, 1}, {kPurgeData, 3}, {kSetControl, kBreakOn}, {kSetControl, kBreakOff},
      {kPurgeData, 1}, {kPurgeData, 2}};
  EXPECT_EQ(behaviour.controlsSeen, expected);
}

// A receive purge drops what the port already holds, and what the device server still sends
// before it answers the purge (bytes that were on their way): neither is ever taken as the
// reply that follows.
TEST(NetworkPortRfc2217, AReceivePurgeDropsHeldBytesAndThoseBeforeItsAnswer) {
  ComPortServer behaviour;
  behaviour.afterPurge = {0x43, 0x43, 0x0D, 0x0A};                 // held by the port
  behaviour.beforeLaterAnswers = {0x45, 0x31, 0x0D, 0x0A};         // still on its way
  behaviour.afterLaterAnswers = {0x30, 0x30, 0x31, 0x0D, 0x0A};    // the next reply
  LoopbackServer server([&behaviour](int fd) { behaviour.Serve(fd); });
  std::string note;
  std::unique_ptr<SerialPort> port = OpenNamed(server.Name("rfc2217"), note);
  ASSERT_NE(port, nullptr) << note;
  for (int round = 0; round < 200 && port->BytesWaiting() < 4; ++round) port->WaitReadable(10);
  ASSERT_EQ(port->BytesWaiting(), 4u);
  port->Purge(kPurgeReceive);
  EXPECT_EQ(port->BytesWaiting(), 0u);
  EXPECT_EQ(ReadData(*port, 5), (Bytes{0x30, 0x30, 0x31, 0x0D, 0x0A}));
  EXPECT_EQ(port->BytesWaiting(), 0u);
  port.reset();
  server.Finish();
}

TEST(NetworkPortRfc2217, WhatTheServerDoesNotConfirmIsANote) {
  struct NoteCase {
    const char* name;
    bool answerPurge;
    bool answerSettings;
    std::uint8_t parityAnswer;
    const char* note;
  };
  const NoteCase cases[] = {
      {"parity refused", true, true, 1, "the device server did not confirm even parity (answered 1)"},
      {"purge never answered", false, true, kParityEven,
       "the device server does not answer PURGE-DATA; purges are sent unconfirmed"},
      {"settings never answered", true, false, kParityEven,
       "the device server did not confirm 9600 baud (no answer), 8 data bits (no answer), "
       "even parity (no answer), 1 stop bit (no answer)"},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    ComPortServer behaviour;
    behaviour.answerPurge = c.answerPurge;
    behaviour.answerSettings = c.answerSettings;
    behaviour.parityAnswer = c.parityAnswer;
    behaviour.afterPurge = {0x30};
    LoopbackServer server([&behaviour](int fd) { behaviour.Serve(fd); });
    std::string note;
    std::unique_ptr<SerialPort> port = OpenNamed(server.Name("rfc2217"), note);
    ASSERT_NE(port, nullptr) << note;
    EXPECT_EQ(note, c.note);
    // The port is usable all the same.
    port->Write(Bytes{0x05});
    port.reset();
    server.Finish();
    std::lock_guard<std::mutex> lock(behaviour.mutex);
    EXPECT_EQ(behaviour.dataSeen, Bytes{0x05});
  }
}

TEST(NetworkPortRaw, BytesOnlyWithTheNoteAndAConnectionThatEndsIsAVanishedPort) {
  std::atomic<bool> sent{false};
  Bytes seen;
  LoopbackServer server([&](int fd) {
    SendAll(fd, Bytes{0xFF, 0xFA, 0x2C, 0x30});   // bytes that only look like telnet
    sent = true;
    std::uint8_t raw[64];
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, 2000) > 0) {
      const ssize_t n = recv(fd, raw, sizeof raw, 0);
      if (n > 0) seen.assign(raw, raw + n);
    }
    // Then the server goes, in the middle of the exchange.
  });
  std::string note;
  std::unique_ptr<SerialPort> port = OpenNamed(server.Name("socket"), note);
  ASSERT_NE(port, nullptr) << note;
  EXPECT_EQ(note, kRawSocketNote);
  EXPECT_EQ(ReadData(*port, 4), (Bytes{0xFF, 0xFA, 0x2C, 0x30}));
  port->SetBreak(true);   // nothing is sent for it
  port->Write(Bytes{0xFF, 0x01});
  EXPECT_FALSE(port->Vanished());
  // The server closes; the next wait sees it.
  for (int round = 0; round < 200 && !port->Vanished(); ++round) port->WaitReadable(10);
  EXPECT_TRUE(port->Vanished());
  EXPECT_FALSE(port->WaitReadable(60000));   // at once
  EXPECT_EQ(port->BytesWaiting(), 0u);
  port.reset();
  server.Finish();
  EXPECT_EQ(seen, (Bytes{0xFF, 0x01}));
}

TEST(NetworkPortRaw, AnIpv6AddressInBrackets) {
  LoopbackServer server([](int fd) { SendAll(fd, Bytes{0x06}); }, true);
  if (!server.listening()) GTEST_SKIP() << "no IPv6 loopback here";
  std::string note;
  std::unique_ptr<SerialPort> port = OpenNamed(server.Name("socket"), note);
  ASSERT_NE(port, nullptr) << note;
  EXPECT_EQ(ReadData(*port, 1), Bytes{0x06});
}

TEST(NetworkPortList, ARememberedNetworkPortComesAfterTheLocalOnes) {
  struct TwoLocalPorts final : PortOpener {
    Opened<SerialPort> Open(const std::string&) override { return Opened<SerialPort>::Refused(""); }
    std::vector<std::string> CandidatePorts() override { return {"/dev/ttyUSB0", "/dev/ttyUSB1"}; }
    bool Offerable(const std::string&) override { return true; }
  };
  struct ListCase {
    const char* lastPort;
    std::vector<std::string> listed;
  };
  const ListCase cases[] = {
      {"rfc2217://10.1.2.3:4001", {"/dev/ttyUSB0", "/dev/ttyUSB1", "rfc2217://10.1.2.3:4001"}},
      {"socket://[::1]:7000", {"/dev/ttyUSB0", "/dev/ttyUSB1", "socket://[::1]:7000"}},
      {"/dev/ttyUSB1", {"/dev/ttyUSB0", "/dev/ttyUSB1"}},
      {"rfc2217://10.1.2.3", {"/dev/ttyUSB0", "/dev/ttyUSB1"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.lastPort);
    TwoLocalPorts local;
    MemorySettingsStore settings;
    settings.Put(setting::kLastPort, c.lastPort);
    NetworkPortOpener opener(local, &settings);
    EXPECT_EQ(opener.CandidatePorts(), c.listed);
  }
  TwoLocalPorts local;
  NetworkPortOpener opener(local, nullptr);
  // A network name is offered without a connection being made.
  EXPECT_TRUE(opener.Offerable("rfc2217://nosuchhost.invalid:4001"));
  EXPECT_FALSE(opener.Offerable("rfc2217://nosuchhost.invalid"));
}

}  // namespace
}  // namespace velunor
