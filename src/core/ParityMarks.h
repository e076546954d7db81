// src/core/ParityMarks.h
//
// The receive stream of a terminal driver that marks damaged bytes (POSIX PARMRK with
// INPCK, no IGNPAR, no ISTRIP): a byte that failed the parity or framing check arrives as
// FF 00 and the byte, a break as FF 00 00, and a good FF doubled as FF FF. The decoder
// turns that stream back into the line's bytes one raw byte at a time, keeping a damaged
// byte in its place and naming the fault, so a reply keeps its length while it is judged
// as not received. MarkByte writes a byte the way such a driver hands it over (the
// simulator's side).
#pragma once

#include <cstdint>
#include <vector>

namespace velunor {

class ParityMarkDecoder {
 public:
  // Takes one raw byte; true when it completes a line byte, given in `out`. `faults` gains
  // kParityError for a marked byte, kFramingError for a break.
  bool Step(std::uint8_t raw, std::uint8_t& out, unsigned& faults);

  // True while a mark has begun and its byte is still to come.
  bool InMark() const { return state_ != State::Plain; }

 private:
  enum class State { Plain, AfterFf, AfterMark };
  State state_ = State::Plain;
};

void MarkByte(std::vector<std::uint8_t>& stream, std::uint8_t byte, bool damaged);

}  // namespace velunor
