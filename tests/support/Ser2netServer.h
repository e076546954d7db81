// tests/support/Ser2netServer.h
//
// Debian's ser2net, run as the test's own process: a configuration of the test's own (in
// `folder`, nothing outside it) with one connection on a free port of 127.0.0.1 that
// bridges to the serial device `device` at 9600 8E1, through a telnet RFC 2217 accepter or a
// raw TCP one. ready() once it listens; Kill() ends it at once (a server that goes away),
// Stop() and the destructor end it with SIGTERM. `charDelay` false turns off ser2net's
// wait of about two characters' time after the line's last byte before it sends them on
// (on by default in ser2net, as most servers run it).
#pragma once

#include <string>

namespace velunor::test {

enum class Ser2netAccepter { Rfc2217, Raw };

class Ser2netServer {
 public:
  Ser2netServer(const std::string& folder, const std::string& device, Ser2netAccepter accepter,
                bool charDelay = true);
  ~Ser2netServer();
  Ser2netServer(const Ser2netServer&) = delete;
  Ser2netServer& operator=(const Ser2netServer&) = delete;

  static std::string ProgramPath();   // empty when ser2net is not installed

  bool ready() const { return ready_; }
  int port() const { return port_; }
  int pid() const { return pid_; }
  // "rfc2217://127.0.0.1:PORT" or "socket://127.0.0.1:PORT".
  std::string Url() const;
  std::string Output() const;         // what ser2net printed
  void Kill();
  void Stop();

 private:
  bool Start(const std::string& folder, const std::string& device);
  void End(int signal);

  Ser2netAccepter accepter_;
  bool charDelay_;
  std::string outputPath_;
  int port_ = 0;
  int pid_ = -1;
  bool ready_ = false;
};

// The URL of a network port on 127.0.0.1 that the updater takes, for either accepter.
std::string LoopbackUrl(Ser2netAccepter accepter, int port);

// A loopback TCP port that nothing listens on at the moment of the call.
int FreeLoopbackPort();

// True while something listens on 127.0.0.1:port (or on every address) by /proc/net/tcp.
bool LoopbackPortListening(int port);

}  // namespace velunor::test
