// src/core/TelnetCodec.h
//
// The telnet framing of a network serial line (the COM port control option rides on it):
// TelnetDecoder takes the received stream a byte at a time, in whatever pieces it arrives,
// and tells each byte's part: a data byte (IAC IAC gives one 255), a byte of a command
// still being read, or the last byte of a complete option negotiation (WILL, WONT, DO, DONT
// and the option) or subnegotiation (IAC SB option payload IAC SE, doubled IACs of the
// payload undoubled). Other commands (NOP, GA, ...) are consumed without a trace. Pure: no
// input or output, no clock.
//
// The encoding helpers build what goes the other way: data with every 255 doubled, a
// negotiation, and a subnegotiation of the COM port control option with its payload's 255
// doubled.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velunor {

namespace telnet {
inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;

inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
inline constexpr std::uint8_t kComPortOption = 44;

// COM port control subcommands as the client sends them; the server answers with 100 more.
inline constexpr std::uint8_t kSetBaudRate = 1;
inline constexpr std::uint8_t kSetDataSize = 2;
inline constexpr std::uint8_t kSetParity = 3;
inline constexpr std::uint8_t kSetStopSize = 4;
inline constexpr std::uint8_t kSetControl = 5;
inline constexpr std::uint8_t kNotifyLineState = 6;
inline constexpr std::uint8_t kNotifyModemState = 7;
inline constexpr std::uint8_t kPurgeData = 12;
inline constexpr std::uint8_t kServerOffset = 100;

inline constexpr std::uint8_t kParityEven = 3;
inline constexpr std::uint8_t kBreakOn = 5;
inline constexpr std::uint8_t kBreakOff = 6;
inline constexpr std::uint8_t kPurgeReceiveBuffer = 1;
inline constexpr std::uint8_t kPurgeTransmitBuffer = 2;
inline constexpr std::uint8_t kPurgeBothBuffers = 3;

// Line state bits of NOTIFY-LINESTATE.
inline constexpr std::uint8_t kLineOverrun = 0x02;
inline constexpr std::uint8_t kLineParityError = 0x04;
inline constexpr std::uint8_t kLineFramingError = 0x08;
}  // namespace telnet

struct TelnetCommand {
  bool subnegotiation = false;
  std::uint8_t verb = 0;       // WILL, WONT, DO, DONT; SB for a subnegotiation
  std::uint8_t option = 0;
  std::vector<std::uint8_t> payload;   // a subnegotiation's bytes after the option
};

enum class TelnetStep { Consumed, Data, Command };

class TelnetDecoder {
 public:
  // Data: `byte` is a data byte (255 for IAC IAC). Command: `command` holds it.
  TelnetStep Step(std::uint8_t byte, TelnetCommand& command);

 private:
  enum class State { Data, Iac, Negotiation, SubOption, SubPayload, SubIac };
  State state_ = State::Data;
  TelnetCommand pending_;
};

std::vector<std::uint8_t> TelnetEscapeData(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> TelnetNegotiation(std::uint8_t verb, std::uint8_t option);
std::vector<std::uint8_t> TelnetComPortCommand(std::uint8_t subcommand,
                                               std::span<const std::uint8_t> value);

}  // namespace velunor
