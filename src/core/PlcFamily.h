// src/core/PlcFamily.h
//
// What the host knows of the family of PLC it programs, kept in one value: the block
// commands and their sequences, the words that hold the instrument's serial number and
// settings, the instruction forms by which a program loads those words, and the steps that
// bring a restarted PLC back to its text commands. plc, image and update read the family
// from here and spell none of it themselves; another family of PLC would be another
// PlcFamily value beside kHostPlc. The simulated PLC does not read it: it keeps its own
// knowledge, so that a mistake here cannot hide behind the same mistake in the peer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velunor {

// The DM words a program carries from the instrument into the new image.
inline constexpr int kCarriedDmCount = 15;

// A block command's payload: one or two bytes.
struct BlockCommand {
  std::array<std::uint8_t, 2> bytes{};
  std::size_t length = 0;
  constexpr std::span<const std::uint8_t> Payload() const { return {bytes.data(), length}; }
};

// A break on the line: the pause before it, how long it is held, the pause after it.
struct LineBreak {
  std::uint32_t beforeMs = 0;
  std::uint32_t heldMs = 0;
  std::uint32_t afterMs = 0;
};

// One step of the way back to the text commands after the PLC was started.
enum class RestartAction { Break, Cr, Cq, JudgedCr, Pause };
struct RestartStep {
  RestartAction action = RestartAction::Pause;
  LineBreak pulse{};             // Break only
  std::uint32_t pauseMs = 0;     // Pause only
};

// One form of the instruction that loads a constant into a DM word: its first `length`
// bytes, the word's own byte (PlcFamily::dmLoadWordByte) filled in for each word. 0x00 is a
// wildcard (the constant itself).
struct DmLoadForm {
  std::array<std::uint8_t, 6> bytes{};
  std::size_t length = 0;
};

struct PlcFamily {
  // Block commands. Every block session opens with `open`; the read-back is `readBack` in
  // order, a break after its first command and a pause after each later one, the answer to
  // the last being the program.
  BlockCommand open;
  BlockCommand stop;
  BlockCommand status;
  BlockCommand start;
  std::array<BlockCommand, 8> readBack;
  LineBreak readBackBreak;
  std::uint32_t readBackPauseMs = 0;
  // The transmit image's first two bytes (the length follows), and the PLC's answer that
  // accepts a written image.
  std::array<std::uint8_t, 2> imageHead{};
  std::array<std::uint8_t, 2> writeAccepted{};

  // Text commands. Before the second greeting the line is drained of up to
  // `regreetDrainBytes` and given `regreetBreak`.
  std::size_t regreetDrainBytes = 0;
  LineBreak regreetBreak;
  // After the start command: a short wait for the PLC's last block byte, up to
  // `restartTailBytes` of them read, then `restart` in order; `closingBreak` ends the session.
  std::uint32_t restartTailWaitMs = 0;
  std::size_t restartTailBytes = 0;
  std::array<RestartStep, 8> restart;
  LineBreak closingBreak;

  // Words. The serial number is `serialDm`, or `oldSerialDm` where that holds 0.
  int serialDm = 0;
  int oldSerialDm = 0;
  std::array<std::int32_t, kCarriedDmCount> carriedDms{};
  int firstRelay3000 = 0;
  int relayWord3000Dm = 0;       // the word of relays 3000-3015, read as a DM word
  int firstRelay3100 = 0;        // relays 3100-3115 are read one by one
  const char* presetTimer = "";  // the timer whose preset is carried

  // How a program loads them. The serial number: these forms in order (0x17 DM109, 0x17
  // DM9, 0x18 DM109, 0x18 DM9). Any DM word: `dmLoads` in order. The relay words: the
  // constant in bytes 1 and 2, the first relay in bytes 5 and 6. The timer preset sits at
  // a fixed image index.
  std::array<std::array<std::uint8_t, 6>, 4> serialLoads{};
  std::array<DmLoadForm, 3> dmLoads{};
  std::size_t dmLoadWordByte = 0;   // holds the DM number plus dmLoadWordBase, modulo 256
  int dmLoadWordBase = 0;
  std::array<std::uint8_t, 7> relay3000Load{};
  std::array<std::uint8_t, 7> relay3100Load{};
  int presetImageIndex = 0;
};

// The family of the storage instruments' PLC.
inline constexpr PlcFamily kHostPlc = {
    .open = {{0x53, 0x01}, 2},
    .stop = {{0x00, 0x00}, 2},
    .status = {{0x35, 0x00}, 1},
    .start = {{0x00, 0x01}, 2},
    .readBack = {{
        {{0x53, 0x01}, 2},
        {{0x04, 0x00}, 1},
        {{0x01, 0x00}, 1},
        {{0x03, 0x00}, 1},
        {{0x04, 0x00}, 1},
        {{0x36, 0x00}, 1},
        {{0x02, 0x00}, 1},
        {{0x32, 0x01}, 2},
    }},
    .readBackBreak = {100, 250, 100},
    .readBackPauseMs = 1000,
    .imageHead = {0x30, 0x01},
    .writeAccepted = {0x30, 0x00},

    .regreetDrainBytes = 50,
    .regreetBreak = {200, 500, 500},
    .restartTailWaitMs = 100,
    .restartTailBytes = 10,
    .restart = {{
        {RestartAction::Break, {500, 500, 500}, 0},
        {RestartAction::Cr, {}, 0},
        {RestartAction::Pause, {}, 1000},
        {RestartAction::Cq, {}, 0},
        {RestartAction::Pause, {}, 500},
        {RestartAction::Cr, {}, 0},
        {RestartAction::Pause, {}, 500},
        {RestartAction::JudgedCr, {}, 0},
    }},
    .closingBreak = {0, 500, 0},

    .serialDm = 109,
    .oldSerialDm = 9,
    .carriedDms = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 49, 80, 81, 82, 108},
    .firstRelay3000 = 3000,
    .relayWord3000Dm = 100,
    .firstRelay3100 = 3100,
    .presetTimer = "T48",

    .serialLoads = {{
        {0x17, 0x00, 0x00, 0x75, 0x9D, 0x2E},
        {0x17, 0x00, 0x00, 0x75, 0x39, 0x2E},
        {0x18, 0x00, 0x00, 0x75, 0x9D, 0x2E},
        {0x18, 0x00, 0x00, 0x75, 0x39, 0x2E},
    }},
    .dmLoads = {{
        {{0x17, 0x00, 0x00, 0x75, 0x00, 0x2E}, 6},
        {{0x17, 0x00, 0x00, 0x75, 0x00, 0x23}, 6},
        {{0x17, 0x00, 0x00, 0x75, 0x00, 0x00}, 5},
    }},
    .dmLoadWordByte = 4,
    .dmLoadWordBase = 0x30,
    .relay3000Load = {0x98, 0x00, 0x00, 0x2E, 0x91, 0x0B, 0xB8},
    .relay3100Load = {0x98, 0x00, 0x00, 0x2E, 0x91, 0x0C, 0x1C},
    .presetImageIndex = 100,
};

// The description agrees with itself: the serial loads are DM loads of the serial words,
// the relay loads name their words' first relays.
constexpr bool LoadsWord(const std::array<std::uint8_t, 6>& load, const PlcFamily& f, int dm) {
  return load[f.dmLoadWordByte] == ((dm + f.dmLoadWordBase) & 0xFF);
}
static_assert(LoadsWord(kHostPlc.serialLoads[0], kHostPlc, kHostPlc.serialDm) &&
              LoadsWord(kHostPlc.serialLoads[1], kHostPlc, kHostPlc.oldSerialDm) &&
              LoadsWord(kHostPlc.serialLoads[2], kHostPlc, kHostPlc.serialDm) &&
              LoadsWord(kHostPlc.serialLoads[3], kHostPlc, kHostPlc.oldSerialDm));
static_assert((kHostPlc.relay3000Load[5] << 8 | kHostPlc.relay3000Load[6]) == kHostPlc.firstRelay3000 &&
              (kHostPlc.relay3100Load[5] << 8 | kHostPlc.relay3100Load[6]) == kHostPlc.firstRelay3100);

}  // namespace velunor
