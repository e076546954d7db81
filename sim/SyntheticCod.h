// sim/SyntheticCod.h
//
// Builds COD files for tests, the demo and the simulated PLC: a program of a chosen size
// that holds, at chosen or default places, the serial-number instruction in any of its four
// forms, a DM-word load for each DM in `dms`, the two relay-word loads and the T48 preset,
// in filler that forms none of the searched patterns by accident.
//
//   SyntheticCod cod;                   // every carried and editable DM, default values
//   cod.size = 19994;
//   cod.serial = 1234;
//   cod.serialForm = SerialForm::Op18Dm9;
//   cod.dms[21] = 300;                  // a value of your own
//   cod.dmOffsets[21] = 0x120;          // at a place of your own (COD file offset)
//   cod.dms.erase(47);                  // no load of DM47 in the program
//   std::vector<std::uint8_t> bytes = cod.Build();
//   int where = cod.DmOffset(21);       // 0x120; ImageIndex(where) is 0x123
//
// Places are COD file offsets of an instruction's first byte (byte 0 of the file is the
// leading byte, so offsets start at 1). An instruction found at image index i sits at
// offset i - 3; the word it holds is at offsets +1 (high byte) and +2, and the position
// the change list prints is offset + 1. Items without a place of their own go into slots
// from kFirstSlotOffset on, in the order serial, DMs ascending, relay 3000, relay 3100,
// skipping any bytes taken by placed items. An item that does not fit inside the file is
// left out and its getter gives -1. The T48 word is at offsets 97 and 98 when size > 98.
//
// Filler is pseudo-random from `fillerSeed` but never holds 0x17, 0x18, 0x98 (the first
// bytes of every pattern), 0x75, 0x2E, 0x23 or 0x91, so no pattern can start in it or be
// completed by it. With `patternBytesInFiller` the filler is dense with exactly those bytes
// instead, as a real program is, yet still forms no searched pattern: wherever they would
// line up into one (counting the frame head 0x30 0x01 <N-1> in front of the program), one
// filler byte of it is changed. Default slots keep at least one filler byte between items.
// Keep to DM numbers whose code byte (dm + 0x30) is none of those bytes (DM104 gives 0x98),
// and do not let placed items overlap (what is written later wins).
//
// `headBytes` go to COD file offsets 1, 2, ... as they are. With the frame head's length
// bytes in front of them they can complete a pattern that begins in the head, as real files
// do: a file of 6006 bytes has the length 0x1775, so head bytes {any, 0x75, 0x9D, 0x2E} make
// the 0x17 DM109 serial form appear at image index 2.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velunor {

enum class SerialForm {
  Op17Dm109,   // 0x17 hh ll 0x75 0x9D 0x2E, found by the first try
  Op17Dm9,     // 0x17 hh ll 0x75 0x39 0x2E
  Op18Dm109,   // 0x18 hh ll 0x75 0x9D 0x2E
  Op18Dm9,     // 0x18 hh ll 0x75 0x39 0x2E, found by the fourth try
  None,        // no serial-number instruction
};

// The three forms of a DM-word load: 0x17 hh ll 0x75 d, then 0x2E, 0x23 or another byte.
enum class DmForm { Tail2E, Tail23, Bare };

struct SyntheticCod {
  SyntheticCod();   // dms holds every carried and editable DM with DefaultDmValue

  static constexpr int kFirstSlotOffset = 120;
  static constexpr int kSlotSize = 16;
  static constexpr int kT48Offset = 97;
  static constexpr std::uint8_t kBareTail = 0x40;   // the byte after a Bare DM load

  // The DM words the updater carries over (20..29, 49, 80..82, 108) and edits (also 47, 48).
  static constexpr std::array<int, 17> kStandardDms = {20, 21, 22, 23, 24, 25, 26, 27, 28,
                                                       29, 47, 48, 49, 80, 81, 82, 108};
  static std::uint16_t DefaultDmValue(int dm) { return static_cast<std::uint16_t>(100 + dm); }

  int size = 2048;                   // N: file bytes including the leading byte
  std::uint8_t leadingByte = 0x02;
  std::uint32_t fillerSeed = 1;
  bool patternBytesInFiller = false;
  std::vector<std::uint8_t> headBytes;

  SerialForm serialForm = SerialForm::Op17Dm109;
  std::uint16_t serial = 5555;
  int serialOffset = -1;             // -1: default slot

  std::map<int, std::uint16_t> dms;  // DM number -> constant loaded
  std::map<int, DmForm> dmForms;     // default Tail2E
  std::map<int, int> dmOffsets;      // default slot

  bool hasRelay3000 = true;
  bool hasRelay3100 = true;
  std::uint16_t relay3000 = 0x0000;
  std::uint16_t relay3100 = 0x0000;
  int relay3000Offset = -1;
  int relay3100Offset = -1;

  std::uint16_t t48 = 30;

  // The file, `size` bytes. Fills the getters below.
  std::vector<std::uint8_t> Build();
  std::string BuildString() { auto b = Build(); return std::string(b.begin(), b.end()); }

  // Where the last Build put each item (COD file offsets), -1 when it is not in the file.
  int SerialOffset() const { return builtSerial_; }
  int DmOffset(int dm) const;
  int Relay3000Offset() const { return builtRelay3000_; }
  int Relay3100Offset() const { return builtRelay3100_; }

  static int ImageIndex(int codOffset) { return codOffset + 3; }
  static int Position(int codOffset) { return codOffset + 1; }

 private:
  int builtSerial_ = -1;
  std::map<int, int> builtDms_;
  int builtRelay3000_ = -1;
  int builtRelay3100_ = -1;
};

}  // namespace velunor
