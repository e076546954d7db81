// src/image/Patterns.h
//
// The byte patterns by which the places of patched words are found in a program, and the
// search itself. A 0x00 pattern byte is a wildcard (it matches any byte, so a pattern cannot
// demand a zero). Every pattern holds the word it locates in its bytes 1 and 2, high byte
// first. The patterns are those of the PLC family (core/PlcFamily.h); this file holds the
// search.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/PlcFamily.h"

namespace velunor {

// Smallest i with 0 <= i and i + length <= size where every non-zero pattern byte equals
// data[i + k]; -1 when there is none (also when size < length).
int FindPattern(const std::uint8_t* data, int size, const std::uint8_t* pattern, int length);

// The transmit image begins with the frame head 0x30 0x01 <length, high byte first>; the
// program bytes start at this index. The head is no instruction: a search that let a match
// begin there would take a length byte for an opcode and patch the length field or the
// program's first bytes instead of the real instruction.
inline constexpr int kFirstProgramIndex = 4;

// FindPattern over a transmit image, a match wholly inside the program bytes: the image
// index found (kFirstProgramIndex or more, match ending before `size`), or -1.
int FindInProgram(const std::uint8_t* image, int size, const std::uint8_t* pattern, int length);

// The serial-number instruction, tried in this order: 0x17 DM109, 0x17 DM9, 0x18 DM109,
// 0x18 DM9.
inline constexpr const std::array<std::array<std::uint8_t, 6>, 4>& kSerialPatterns =
    kHostPlc.serialLoads;

// The three forms of the instruction that loads a constant into DM word dm, in the order
// they are tried (6, 6 and 5 bytes); d is dm + 0x30 reduced modulo 256.
std::vector<std::vector<std::uint8_t>> DmWordPatterns(int dm);

// First match of the DM patterns in the program bytes of a transmit image of `size`
// searched bytes (FindInProgram), tried in order; the image index, or -1 when none.
int FindDmWordIn(const std::uint8_t* image, int size, int dm);

// The relay word loads: bytes 5 and 6 hold the first relay of the word.
inline constexpr const std::array<std::uint8_t, 7>& kRelay3000Pattern = kHostPlc.relay3000Load;
inline constexpr const std::array<std::uint8_t, 7>& kRelay3100Pattern = kHostPlc.relay3100Load;

// The image index of COD file offset k (k >= 1) is k + 3.
inline constexpr int kImageIndexOfCodOffset = 3;

// The T48 preset sits at fixed image indices 100 and 101 (COD file offsets 97 and 98).
inline constexpr int kT48ImageIndex = kHostPlc.presetImageIndex;
inline constexpr int kT48CodOffset = kT48ImageIndex - kImageIndexOfCodOffset;

// A transmit image's head for `count` program bytes: the family's two head bytes, then
// count, high byte first.
std::array<std::uint8_t, kFirstProgramIndex> ImageHead(std::size_t count);

}  // namespace velunor
