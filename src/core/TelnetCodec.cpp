#include "core/TelnetCodec.h"

namespace velunor {

using namespace telnet;

namespace {
// A subnegotiation longer than this is not one of ours: the rest of it is dropped.
constexpr std::size_t kPayloadLimit = 256;
}  // namespace

TelnetStep TelnetDecoder::Step(std::uint8_t byte, TelnetCommand& command) {
  switch (state_) {
    case State::Data:
      if (byte == kIac) {
        state_ = State::Iac;
        return TelnetStep::Consumed;
      }
      return TelnetStep::Data;
    case State::Iac:
      if (byte == kIac) {
        state_ = State::Data;
        return TelnetStep::Data;
      }
      if (byte == kWill || byte == kWont || byte == kDo || byte == kDont) {
        pending_ = TelnetCommand{false, byte, 0, {}};
        state_ = State::Negotiation;
      } else if (byte == kSb) {
        pending_ = TelnetCommand{true, kSb, 0, {}};
        state_ = State::SubOption;
      } else {
        state_ = State::Data;   // a command of one byte
      }
      return TelnetStep::Consumed;
    case State::Negotiation:
      pending_.option = byte;
      state_ = State::Data;
      command = pending_;
      return TelnetStep::Command;
    case State::SubOption:
      pending_.option = byte;
      state_ = State::SubPayload;
      return TelnetStep::Consumed;
    case State::SubPayload:
      if (byte == kIac) {
        state_ = State::SubIac;
      } else if (pending_.payload.size() < kPayloadLimit) {
        pending_.payload.push_back(byte);
      }
      return TelnetStep::Consumed;
    case State::SubIac:
      if (byte == kIac) {
        if (pending_.payload.size() < kPayloadLimit) pending_.payload.push_back(kIac);
        state_ = State::SubPayload;
        return TelnetStep::Consumed;
      }
      state_ = State::Data;
      if (byte == kSe) {
        command = pending_;
        return TelnetStep::Command;
      }
      // IAC and anything else inside a subnegotiation ends it unfinished; it is dropped.
      return TelnetStep::Consumed;
  }
  return TelnetStep::Consumed;
}

std::vector<std::uint8_t> TelnetEscapeData(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  out.reserve(data.size() + 4);
  for (std::uint8_t byte : data) {
    out.push_back(byte);
    if (byte == kIac) out.push_back(kIac);
  }
  return out;
}

std::vector<std::uint8_t> TelnetNegotiation(std::uint8_t verb, std::uint8_t option) {
  return {kIac, verb, option};
}

std::vector<std::uint8_t> TelnetComPortCommand(std::uint8_t subcommand,
                                               std::span<const std::uint8_t> value) {
  std::vector<std::uint8_t> out = {kIac, kSb, kComPortOption, subcommand};
  for (std::uint8_t byte : value) {
    out.push_back(byte);
    if (byte == kIac) out.push_back(kIac);
  }
  out.push_back(kIac);
  out.push_back(kSe);
  return out;
}

}  // namespace velunor
