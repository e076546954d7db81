// src/image/CodFile.h
//
// The COD file and the transmit image built from it. A COD file of N bytes is one leading
// byte (ignored; 0x02 in every file this system writes) and N-1 program bytes. LoadCodFile
// copies it into ProgramImage behind the frame head 0x30 0x01 <N-1, high byte first>, so
// COD file offset k (k >= 1) is image index k + 3; SealImage puts the 16-bit sum of the
// program bytes behind them, and the first N + 5 bytes are then the frame sent to the PLC.
//
// Every search over the image ends at image index N-1 (N = codByteCount), the way the
// patch steps have always searched, so the last three program bytes lie outside it; a
// match must begin in the program bytes (index 4 or later), never in the frame head. A
// place in the program is reported as the COD file offset of its word's high byte, which
// for a pattern found at image index i is i - 2.
//
// A file of 0 bytes or of more than kMaxCodFileSize bytes is refused before anything is
// loaded: the image and the read-back comparison have room for 19,994 bytes at most.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velunor {

struct Session;
struct SessionState;

inline constexpr int kMaxCodFileSize = 19994;

// The report section LoadCodFile opens, and the title of the preview report that shows it.
inline constexpr const char* kCodModificationsTitle = "COD File Modifications";

// Loads codFilePath into the image; false when the file cannot be opened or read, or its
// size is refused. Empties the ChangeList on success.
bool LoadCodFile(Session& session);

// Image index of the first DM-word load of `dm` (three forms tried in order), or -1.
int FindDmWord(Session& session, int dm);

// FindDmWord, logging the search: "Look for DM" with dm, then "DM Position is" with the
// COD file offset of the place found (i - 2; -3 when there is none).
int LocateDmWord(Session& session, int dm);

// Writes the checksum behind the program bytes.
void SealImage(Session& session);

// Reports "New PLC program is identical to old" when the frame after its command byte
// equals the program read back from the PLC in this preparation (state.link.readBackWhole);
// says nothing otherwise. True when it reported so.
bool CompareWithReadBack(Session& session);

// Helpers shared by the patch steps.

// FindInProgram over the image: a match starting at index 4 or later, ending before
// index codByteCount.
int FindInImage(const SessionState& state, std::span<const std::uint8_t> pattern);
// The word at image indices i and i+1, high byte first.
std::uint16_t ImageWord(const SessionState& state, int index);
// Writes the low 16 bits of value at image indices i and i+1, high byte first.
void PutImageWord(SessionState& state, int index, std::int32_t value);
// Appends a line to the ChangeList, never past its capacity.
void AppendChange(SessionState& state, std::string_view line);

}  // namespace velunor
