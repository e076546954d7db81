// src/plc/ProgramReadBack.h
//
// DownloadProgram reads the program that is in the PLC: it opens the named port afresh,
// sends the family's eight read-back commands with their pauses and break
// (core/PlcFamily.h), and keeps the answer to the last one (32 01) in ReadBackBuffer: two
// leading bytes, 01, the program length N - 1 high byte first, the N - 1 program bytes and
// their 16-bit sum, so readBackLength = N + 6. It asks nothing and writes no file: it says what came back, and
// the caller decides what to keep and what to tell. A port that cannot be opened leaves
// ReadBackBuffer and readBackLength as they were. state.link.readBackWhole says afterwards
// whether the buffer holds a whole program of this read-back whose every packet also passed
// its header and check-byte tests (a sound one).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace velunor {

// The status line a read-back starts with: the safety check of the preparation (and the
// verify), or the service download.
inline constexpr const char* kReadingStepStatus = "Step 1/2. Reading PLC program...";
inline constexpr const char* kDownloadStatus = "Download in progress...";

// The bytes of the read-back answer around the program: two leading bytes, 01, the length.
inline constexpr int kReadBackFrameBytes = 6;

// What a read-back brought: no port, no program (no byte beyond the frame and its sum), a
// program cut or damaged on the way (ReadBackAnswerWhole says no), or a whole program.
enum class ReadBack { NoPort, NothingReceived, Damaged, Whole };

struct Session;
struct SessionState;

// Where the progress position stands when the whole program has come back: the preparation
// and the verify go on after the read-back on a range of 300.
inline constexpr std::int32_t kReadBackProgressEnd = 270;

// The sound packets of the program answers read so far, by their place in the answer.
using ReadBackPieces = std::map<int, std::vector<std::uint8_t>>;

// Logs `status` as the first status line, then reads the program on `portName`; the port
// stays open in state.link.portHandle. While the program comes in, the progress position
// moves with its bytes (the length field giving their number) up to `progressEnd`. Given
// `pieces`, the sound packets of this answer are added to them (a place already filled
// keeps its packet), and when this answer is not whole and sound by itself but the pieces
// make one, ReadBackBuffer gets that one and the read-back counts as whole and sound.
ReadBack DownloadProgram(Session& session, const std::string& portName, const char* status,
                         std::int32_t progressEnd = kReadBackProgressEnd,
                         ReadBackPieces* pieces = nullptr);

// The answer the pieces make when they hold every place from 0 up to the length their
// length field gives and ReadBackAnswerWhole passes on it; empty otherwise.
std::vector<std::uint8_t> AssembleReadBack(const ReadBackPieces& pieces);

// DownloadProgram, run again while its read-back is not whole and sound or logged errors
// or warnings, up to kReadBackRepeats more times when state.options.repeatExchanges (a port
// that cannot be opened, or a line given up, is not tried again). The attempts pool their
// sound packets: a program that came whole once from the sound packets of several passes is
// read, and no further attempt is made. Every further attempt is logged first
// ("Read-back" / "attempt 2 of 3"); state.record.readBackAttempts counts them all. The
// counts are those of the last attempt.
inline constexpr int kReadBackRepeats = 2;
ReadBack ReadProgramBack(Session& session, const std::string& portName, const char* status,
                         std::int32_t progressEnd = kReadBackProgressEnd);

// A read-back answer holds a whole program: its length field L (= N - 1) with n = L + 7
// bytes in all, and the 16-bit sum behind the program bytes equal to theirs.
bool ReadBackAnswerWhole(std::span<const std::uint8_t> answer);

// The COD file of the answer in ReadBackBuffer: the leading byte 02, then the answer's
// program bytes (5 .. n-3); empty when no byte came beyond the frame.
std::string CodFileOfReadBack(const SessionState& state);

}  // namespace velunor
