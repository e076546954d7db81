// Decoding the receive stream of a driver that marks damaged bytes (PARMRK): the line's
// bytes come back in their places, and a marked byte is named as a fault.
#include <gtest/gtest.h>

#include <vector>

#include "core/ParityMarks.h"
#include "core/SerialPort.h"

namespace velunor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One raw stream from the driver, the line bytes it should yield, and the fault bits gathered over
// the whole stream.
struct MarkCase {
  const char* name;
  Bytes raw;
  Bytes line;
  unsigned faults;
};

// In "a damaged byte", 30 passes through, FF 00 yields nothing, 31 comes out with kParityError,
// and 0D follows as usual.
const MarkCase kMarkCases[] = {
    {"plain bytes", {0x43, 0x43, 0x0D, 0x0A}, {0x43, 0x43, 0x0D, 0x0A}, 0},
    {"a good FF doubled", {0x01, 0xFF, 0xFF, 0x02}, {0x01, 0xFF, 0x02}, 0},
    {"a damaged byte", {0x30, 0xFF, 0x00, 0x31, 0x0D}, {0x30, 0x31, 0x0D}, kParityError},
    {"a damaged FF", {0xFF, 0x00, 0xFF}, {0xFF}, kParityError},
    {"a break", {0x41, 0xFF, 0x00, 0x00}, {0x41, 0x00}, kFramingError},
    {"FF and a byte no driver makes", {0xFF, 0x41}, {0x41}, kParityError},
    {"a mark not yet complete", {0x41, 0xFF, 0x00}, {0x41}, 0},
};

TEST(ParityMarkDecoder, LineBytesInTheirPlacesAndMarkedBytesNamed) {
  for (const MarkCase& c : kMarkCases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new decoder, because the last one ends in the middle of a mark.
    ParityMarkDecoder decoder;
    Bytes line;
    // Set once per stream: Step must add its bits and keep earlier ones, or the good 0D after a
    // damaged byte would erase the fault.
    unsigned faults = 0;
    for (std::uint8_t raw : c.raw) {
      std::uint8_t out = 0;
      // False means the raw byte belonged to a mark and there is no line byte to store yet.
      if (decoder.Step(raw, out, faults)) line.push_back(out);
    }
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(faults, c.faults);
  }
}

TEST(ParityMarkDecoder, MarkByteIsWhatTheDecoderTakesBack) {
  Bytes stream;
  MarkByte(stream, 0x41, false);
  MarkByte(stream, 0xFF, false);
  MarkByte(stream, 0x30, true);
  // The good 41 stays single, the good FF is doubled, and the damaged 30 gets FF 00 in front:
  // three line bytes become six.
  EXPECT_EQ(stream, (Bytes{0x41, 0xFF, 0xFF, 0xFF, 0x00, 0x30}));
  ParityMarkDecoder decoder;
  Bytes line;
  unsigned faults = 0;
  for (std::uint8_t raw : stream) {
    std::uint8_t out = 0;
    if (decoder.Step(raw, out, faults)) line.push_back(out);
  }
  EXPECT_EQ(line, (Bytes{0x41, 0xFF, 0x30}));
  EXPECT_EQ(faults, kParityError);
}

}  // namespace
}  // namespace velunor::test
