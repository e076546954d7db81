#include "DelayRelay.h"

#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <random>

namespace velunor::test {

namespace {

using Clock = std::chrono::steady_clock;

void SetNoDelay(int fd) {
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}


bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = send(fd, bytes, size, MSG_NOSIGNAL);
    if (wrote <= 0) return false;
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// A chunk read from one side, let out to the other at `due`.
struct Chunk {
  Clock::time_point due;
  std::vector<std::uint8_t> bytes;
};

}  // namespace

struct DelayRelay::Connection {
  int client = -1;
  int server = -1;
  int stop[2] = {-1, -1};
  std::thread toServer;
  std::thread toClient;

  ~Connection() { End(); }

  // One direction: read what `from` sends, hold each chunk for the delay and its jitter (but
  // never past the chunk before it), write it to `to`. The end of `from` is passed on as a
  // half-close once everything before it is out; a failure on either side ends the whole
  // connection.
  void Forward(int from, int to, const RelaySettings& settings, std::uint32_t seed) {
    std::mt19937 jitter(seed);
    std::uniform_int_distribution<int> spread(-settings.jitterMs, settings.jitterMs);
    std::deque<Chunk> queue;
    Clock::time_point lastDue = Clock::now();
    bool fromOpen = true;
    for (;;) {
      int timeoutMs = -1;
      if (!queue.empty()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            queue.front().due - Clock::now());
        timeoutMs = static_cast<int>(std::max<std::int64_t>(0, wait.count() + 1));
      } else if (!fromOpen) {
        shutdown(to, SHUT_WR);
        return;
      }
      pollfd watch[2] = {{stop[0], POLLIN, 0}, {fromOpen ? from : -1, POLLIN, 0}};
      poll(watch, 2, timeoutMs);
      if (watch[0].revents != 0) return;
      if (watch[1].revents != 0) {
        std::uint8_t chunk[4096];
        const ssize_t got = recv(from, chunk, sizeof chunk, 0);
        if (got > 0) {
          const int delay = std::max(0, settings.delayMs + spread(jitter));
          lastDue = std::max(lastDue, Clock::now() + std::chrono::milliseconds(delay));
          queue.push_back({lastDue, std::vector<std::uint8_t>(chunk, chunk + got)});
        } else if (got == 0) {
          fromOpen = false;
        } else {
          Break();
          return;
        }
      }
      while (!queue.empty() && queue.front().due <= Clock::now()) {
        if (!WriteAll(to, queue.front().bytes.data(), queue.front().bytes.size())) {
          Break();
          return;
        }
        queue.pop_front();
      }
    }
  }

  // Wakes both directions so that they end.
  void Break() {
    const char wake = 1;
    if (write(stop[1], &wake, 1) < 0) {
      // The pipe is full only when a wake is already pending.
    }
  }

  // Ends both directions and closes both sides with a reset.
  void End() {
    if (stop[1] >= 0) Break();
    if (toServer.joinable()) toServer.join();
    if (toClient.joinable()) toClient.join();
    const linger reset{1, 0};
    for (int* fd : {&client, &server, &stop[0], &stop[1]}) {
      if (*fd < 0) continue;
      if (fd == &client || fd == &server) setsockopt(*fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      close(*fd);
      *fd = -1;
    }
  }
};

DelayRelay::DelayRelay(const RelaySettings& settings) : settings_(settings) {
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) return;
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;   // the kernel picks a free one
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 4) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;
  }
  port_ = ntohs(address.sin_port);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

DelayRelay::~DelayRelay() { Stop(); }

void DelayRelay::AcceptLoop() {
  for (;;) {
    pollfd watch[2] = {{stopPipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    poll(watch, 2, -1);
    if (watch[0].revents != 0) return;
    if (watch[1].revents == 0) continue;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    SetNoDelay(client);
    auto connection = std::make_shared<Connection>();
    connection->client = client;
    connection->server = ConnectLoopback(settings_.targetPort);
    if (connection->server >= 0) SetNoDelay(connection->server);
    if (connection->server < 0 || pipe2(connection->stop, O_CLOEXEC | O_NONBLOCK) != 0) continue;
    const int index = accepted_++;
    const std::uint32_t seed = settings_.seed + 2u * static_cast<std::uint32_t>(index);
    Connection* raw = connection.get();
    raw->toServer = std::thread([raw, this, seed] { raw->Forward(raw->client, raw->server, settings_, seed); });
    raw->toClient = std::thread([raw, this, seed] { raw->Forward(raw->server, raw->client, settings_, seed + 1); });
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    connections_.push_back(std::move(connection));
  }
}

void DelayRelay::DropConnections() {
  std::vector<std::shared_ptr<Connection>> dropped;
  {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    dropped.swap(connections_);
  }
  for (auto& connection : dropped) connection->End();
}

void DelayRelay::Stop() {
  if (acceptThread_.joinable()) {
    const char wake = 1;
    if (write(stopPipe_[1], &wake, 1) != 1) shutdown(listener_, SHUT_RDWR);
    acceptThread_.join();
  }
  DropConnections();
  for (int* fd : {&listener_, &stopPipe_[0], &stopPipe_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

}  // namespace velunor::test
