#include "core/ParityMarks.h"

#include "core/SerialPort.h"

namespace velunor {

namespace {

constexpr std::uint8_t kMark = 0xFF;

}  // namespace

bool ParityMarkDecoder::Step(std::uint8_t raw, std::uint8_t& out, unsigned& faults) {
  switch (state_) {
    case State::Plain:
      if (raw == kMark) {
        state_ = State::AfterFf;
        return false;
      }
      out = raw;
      return true;
    case State::AfterFf:
      if (raw == 0x00) {
        state_ = State::AfterMark;
        return false;
      }
      // FF FF is a good FF; any other pair is not something the driver makes, and the
      // second byte is taken as the line's byte with the stream judged damaged.
      state_ = State::Plain;
      if (raw != kMark) faults |= kParityError;
      out = raw;
      return true;
    case State::AfterMark:
      state_ = State::Plain;
      faults |= raw == 0x00 ? kFramingError : kParityError;
      out = raw;
      return true;
  }
  return false;
}

void MarkByte(std::vector<std::uint8_t>& stream, std::uint8_t byte, bool damaged) {
  if (damaged) {
    stream.push_back(kMark);
    stream.push_back(0x00);
  } else if (byte == kMark) {
    stream.push_back(kMark);
  }
  stream.push_back(byte);
}

}  // namespace velunor
