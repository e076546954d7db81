#include "Ser2netServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace velunor::test {

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The configuration: one connection, its accepter on 127.0.0.1 only, the device opened as
// a local line (no modem control) at 9600 baud, even parity, 8 data bits, 1 stop bit.
// kickolduser lets a test connect again at once after a dropped connection.
std::string Configuration(Ser2netAccepter accepter, int port, const std::string& device,
                          bool charDelay) {
  const std::string kind = accepter == Ser2netAccepter::Rfc2217 ? "telnet(rfc2217),tcp" : "tcp";
  return "%YAML 1.1\n"
         "---\n"
         "connection: &plc\n"
         "  accepter: " + kind + ",127.0.0.1," + std::to_string(port) + "\n"
         "  connector: serialdev," + device + ",9600e81,local\n"
         "  options:\n"
         "    kickolduser: true\n" +
         std::string(charDelay ? "" : "    chardelay: false\n");
}

}  // namespace

std::string LoopbackUrl(Ser2netAccepter accepter, int port) {
  return std::string(accepter == Ser2netAccepter::Rfc2217 ? "rfc2217" : "socket") +
         "://127.0.0.1:" + std::to_string(port);
}

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

bool LoopbackPortListening(int port) {
  char wanted[8];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::istringstream lines(ReadWhole(table));
    std::string line;
    std::getline(lines, line);   // the heading
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0) {
        return true;
      }
    }
  }
  return false;
}

std::string Ser2netServer::ProgramPath() {
#ifdef VELUNOR_SER2NET_PATH
  const std::vector<std::string> candidates = {VELUNOR_SER2NET_PATH, "/usr/sbin/ser2net"};
#else
  const std::vector<std::string> candidates = {"/usr/sbin/ser2net"};
#endif
  for (const auto& candidate : candidates) {
    if (!candidate.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

Ser2netServer::Ser2netServer(const std::string& folder, const std::string& device,
                             Ser2netAccepter accepter, bool charDelay)
    : accepter_(accepter), charDelay_(charDelay), outputPath_(folder + "ser2net.out") {
  // The free port can be taken by another program before ser2net binds it: try again.
  for (int attempt = 0; attempt < 5 && !ready_; ++attempt) ready_ = Start(folder, device);
}

Ser2netServer::~Ser2netServer() { Stop(); }

bool Ser2netServer::Start(const std::string& folder, const std::string& device) {
  const std::string program = ProgramPath();
  port_ = FreeLoopbackPort();
  if (program.empty() || port_ == 0) return false;
  const std::string configPath = folder + "ser2net.yaml";
  std::ofstream(configPath, std::ios::binary | std::ios::trunc) << Configuration(accepter_, port_, device, charDelay_);
  // -n: no daemon, -d: messages on standard output, -u: no UUCP lock files (they would lie
  // outside the test's folder).
  std::vector<std::string> arguments = {program, "-n", "-d", "-u", "-c", configPath};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    const int out = open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    const int none = open("/dev/null", O_RDONLY);
    dup2(none, STDIN_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid_ < 0) return false;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    if (LoopbackPortListening(port_)) return true;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  End(SIGKILL);
  return false;
}

std::string Ser2netServer::Url() const { return LoopbackUrl(accepter_, port_); }

std::string Ser2netServer::Output() const { return ReadWhole(outputPath_); }

void Ser2netServer::Kill() { End(SIGKILL); }

void Ser2netServer::Stop() { End(SIGTERM); }

void Ser2netServer::End(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  // ser2net ends on SIGTERM at once; should it not, it is made to.
  for (int k = 0; k < 200; ++k) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace velunor::test
