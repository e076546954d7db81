#include "core/TelnetCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velunor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the decoder made of a stream: its data bytes and each command, written
// "WILL 44", "DO 0", "SB 44: 65 00 00 25 80".
struct Decoded {
  Bytes data;
  std::vector<std::string> commands;
};

std::string Shown(const TelnetCommand& command) {
  if (!command.subnegotiation) {
    const char* verb = command.verb == telnet::kWill   ? "WILL"
                       : command.verb == telnet::kWont ? "WONT"
                       : command.verb == telnet::kDo   ? "DO"
                                                       : "DONT";
    return std::string(verb) + " " + std::to_string(command.option);
  }
  std::string text = "SB " + std::to_string(command.option) + ":";
  char hex[4];
  for (std::uint8_t byte : command.payload) {
    std::snprintf(hex, sizeof hex, " %02X", byte);
    text += hex;
  }
  return text;
}

// The stream fed in pieces: each piece ends at one of `cuts` (byte offsets).
Decoded Decode(const Bytes& stream, const std::vector<std::size_t>& cuts) {
  TelnetDecoder decoder;
  Decoded out;
  std::size_t start = 0;
  std::vector<std::size_t> ends = cuts;
  ends.push_back(stream.size());
  for (std::size_t end : ends) {
    for (std::size_t k = start; k < end; ++k) {
      TelnetCommand command;
      switch (decoder.Step(stream[k], command)) {
        case TelnetStep::Data:
          out.data.push_back(stream[k]);
          break;
        case TelnetStep::Command:
          out.commands.push_back(Shown(command));
          break;
        case TelnetStep::Consumed:
          break;
      }
    }
    start = end;
  }
  return out;
}

struct DecodeCase {
  const char* name;
  Bytes stream;
  std::vector<std::size_t> cuts;
  Bytes data;
  std::vector<std::string> commands;
};

// The bytes are those a COM port server sends: its answers to the option and to the line
// settings, notifications, and the PLC's data with a 255 doubled.
const DecodeCase kDecodeCases[] = {
    {"plain data", {0x06, 0x30, 0x30, 0x0D, 0x0A}, {}, {0x06, 0x30, 0x30, 0x0D, 0x0A}, {}},
    {"IAC IAC is one 255", {0x01, 0xFF, 0xFF, 0x02}, {}, {0x01, 0xFF, 0x02}, {}},
    {"IAC IAC split between reads", {0x01, 0xFF, 0xFF, 0x02}, {2}, {0x01, 0xFF, 0x02}, {}},
    {"negotiation between data", {0x41, 0xFF, 0xFD, 0x2C, 0xFF, 0xFB, 0x00, 0x42}, {},
     {0x41, 0x42}, {"DO 44", "WILL 0"}},
    {"negotiation split after IAC and after the verb",
     {0xFF, 0xFD, 0x2C, 0xFF, 0xFB, 0x03}, {1, 5}, {}, {"DO 44", "WILL 3"}},
    {"baud rate answer 9600",
     {0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0x25, 0x80, 0xFF, 0xF0}, {}, {},
     {"SB 44: 65 00 00 25 80"}},
    {"parity answer split inside, before SE",
     {0xFF, 0xFA, 0x2C, 0x67, 0x03, 0xFF, 0xF0, 0x15}, {3, 6}, {0x15}, {"SB 44: 67 03"}},
    {"doubled 255 inside a subnegotiation",
     {0xFF, 0xFA, 0x2C, 0x6A, 0xFF, 0xFF, 0xFF, 0xF0}, {5}, {}, {"SB 44: 6A FF"}},
    {"NOTIFY-LINESTATE and NOTIFY-MODEMSTATE, data after",
     {0xFF, 0xFA, 0x2C, 0x6A, 0x64, 0xFF, 0xF0, 0xFF, 0xFA, 0x2C, 0x6B, 0x30, 0xFF, 0xF0, 0x05},
     {}, {0x05}, {"SB 44: 6A 64", "SB 44: 6B 30"}},
    {"purge answer", {0xFF, 0xFA, 0x2C, 0x70, 0x03, 0xFF, 0xF0}, {}, {}, {"SB 44: 70 03"}},
    {"one-byte commands vanish", {0x31, 0xFF, 0xF1, 0x32, 0xFF, 0xF9, 0x33}, {}, {0x31, 0x32, 0x33}, {}},
    {"unfinished subnegotiation is dropped",
     {0xFF, 0xFA, 0x2C, 0x65, 0x00, 0xFF, 0xFD, 0x2C, 0x07}, {}, {0x2C, 0x07}, {}},
};

TEST(TelnetDecoder, DataAndCommandsFromTheServersBytesInAnyPieces) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    const Decoded whole = Decode(c.stream, {});
    EXPECT_EQ(whole.data, c.data);
    EXPECT_EQ(whole.commands, c.commands);
    const Decoded pieces = Decode(c.stream, c.cuts);
    EXPECT_EQ(pieces.data, c.data);
    EXPECT_EQ(pieces.commands, c.commands);
    // A byte at a time gives the same.
    std::vector<std::size_t> every;
    for (std::size_t k = 1; k < c.stream.size(); ++k) every.push_back(k);
    const Decoded bytes = Decode(c.stream, every);
    EXPECT_EQ(bytes.data, c.data);
    EXPECT_EQ(bytes.commands, c.commands);
  }
}

TEST(TelnetEncoding, DoublesEvery255AndFramesTheComPortCommands) {
  EXPECT_EQ(TelnetEscapeData(Bytes{0x01, 0xFF, 0x02, 0xFF}), (Bytes{0x01, 0xFF, 0xFF, 0x02, 0xFF, 0xFF}));
  EXPECT_EQ(TelnetNegotiation(telnet::kWill, telnet::kComPortOption), (Bytes{0xFF, 0xFB, 0x2C}));
  EXPECT_EQ(TelnetComPortCommand(telnet::kSetBaudRate, Bytes{0x00, 0x00, 0x25, 0x80}),
            (Bytes{0xFF, 0xFA, 0x2C, 0x01, 0x00, 0x00, 0x25, 0x80, 0xFF, 0xF0}));
  EXPECT_EQ(TelnetComPortCommand(telnet::kSetControl, Bytes{telnet::kBreakOn}),
            (Bytes{0xFF, 0xFA, 0x2C, 0x05, 0x05, 0xFF, 0xF0}));
  EXPECT_EQ(TelnetComPortCommand(telnet::kPurgeData, Bytes{0xFF}),
            (Bytes{0xFF, 0xFA, 0x2C, 0x0C, 0xFF, 0xFF, 0xFF, 0xF0}));
}

}  // namespace
}  // namespace velunor
