// tests/support/DelayRelay.h
//
// A TCP relay on loopback that stands for a slow network between the updater and a serial
// device server: it listens on a free port of 127.0.0.1, connects each accepted client
// onward to `target`, and forwards both directions with a one-way delay of `delayMs` plus a
// seeded jitter of ±`jitterMs`. Bytes keep their order in each direction (a chunk is never
// let out before the one read before it). DropConnections() ends every relayed connection
// at once with a reset, as a network that goes down does. Threads of its own; Stop (or the
// destructor) ends them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velunor::test {

struct RelaySettings {
  int targetPort = 0;            // on 127.0.0.1
  int delayMs = 0;
  int jitterMs = 0;
  std::uint32_t seed = 1;
};

class DelayRelay {
 public:
  explicit DelayRelay(const RelaySettings& settings);
  ~DelayRelay();
  DelayRelay(const DelayRelay&) = delete;
  DelayRelay& operator=(const DelayRelay&) = delete;

  bool listening() const { return port_ > 0; }
  int port() const { return port_; }
  int connectionsAccepted() const { return accepted_.load(); }
  void DropConnections();
  void Stop();

 private:
  struct Connection;
  void AcceptLoop();

  RelaySettings settings_;
  int listener_ = -1;
  int port_ = 0;
  int stopPipe_[2] = {-1, -1};
  std::atomic<int> accepted_{0};
  std::thread acceptThread_;
  std::mutex connectionsMutex_;
  std::vector<std::shared_ptr<Connection>> connections_;
};

}  // namespace velunor::test
