// sim/tool/ComPortServer.h
//
// The server side of the telnet COM port control on one connection. The options it speaks
// (binary, suppress go-ahead, the COM port control) are agreed, each once, and every other
// refused; each line setting is confirmed with the value asked, a purge is answered (nothing
// of the host's is held back here, and the PLC's bytes on their way stay, as a server's
// purge cannot reach the line's far end), and a break is handed back to be passed on. A new
// connection gets a new server: nothing of the last host's negotiation is kept.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/TelnetCodec.h"

namespace velunor {

class ComPortServer {
 public:
  struct Taken {
    std::vector<std::uint8_t> data;    // the host's data, for the PLC
    std::vector<std::uint8_t> reply;   // the answers, for the host
    int breaks = 0;                    // breaks the host asked for
  };

  // What the host sent, split; a command cut at the end is finished by the next call.
  Taken Take(const std::vector<std::uint8_t>& bytes);

 private:
  TelnetDecoder decoder_;
  std::array<bool, 256> doSent_{};
  std::array<bool, 256> willSent_{};
};

}  // namespace velunor
