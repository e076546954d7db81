// sim/tool/ComPortServer.cpp
#include "sim/tool/ComPortServer.h"

namespace velunor {

ComPortServer::Taken ComPortServer::Take(const std::vector<std::uint8_t>& bytes) {
  Taken taken;
  auto add = [&taken](const std::vector<std::uint8_t>& more) {
    taken.reply.insert(taken.reply.end(), more.begin(), more.end());
  };
  TelnetCommand command;
  for (std::uint8_t byte : bytes) {
    switch (decoder_.Step(byte, command)) {
      case TelnetStep::Data:
        taken.data.push_back(byte);
        break;
      case TelnetStep::Consumed:
        break;
      case TelnetStep::Command: {
        using namespace telnet;
        const std::uint8_t option = command.option;
        const bool ours = option == kBinary || option == kSuppressGoAhead || option == kComPortOption;
        if (!command.subnegotiation) {
          if (command.verb == kWill || command.verb == kDo) {
            // The host's WILL is answered DO, its DO answered WILL, each once.
            const bool hostWill = command.verb == kWill;
            std::array<bool, 256>& answered = hostWill ? doSent_ : willSent_;
            if (!ours) {
              add(TelnetNegotiation(hostWill ? kDont : kWont, option));
            } else if (!answered[option]) {
              answered[option] = true;
              add(TelnetNegotiation(hostWill ? kDo : kWill, option));
            }
          }
          break;
        }
        if (option != kComPortOption || command.payload.empty()) break;
        const std::uint8_t subcommand = command.payload[0];
        const std::vector<std::uint8_t> value(command.payload.begin() + 1, command.payload.end());
        if (subcommand == kSetControl && !value.empty() && value[0] == kBreakOn) ++taken.breaks;
        if (subcommand >= kSetBaudRate && subcommand <= kPurgeData) {
          add(TelnetComPortCommand(static_cast<std::uint8_t>(subcommand + kServerOffset), value));
        }
        break;
      }
    }
  }
  return taken;
}

}  // namespace velunor
