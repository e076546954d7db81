// src/plc/ProgramReadBack.h
//
// DownloadProgram reads the program that is in the PLC: it reopens the port, sends the
// eight fixed block commands with their pauses and break, and keeps the answer to the last
// one (32 01) in ReadBackBuffer: two leading bytes, 01, the program length N - 1 high byte
// first, the N - 1 program bytes and their 16-bit sum, so readBackLength = N + 6. With
// readingStep clear (the service call) it also writes the program as a COD file,
// <root>/data.upd (0x02, then the program bytes; replaced atomically), and confirms with
// "Operation complete!" and the file's name. The file is replaced only by an answer that is
// whole: as many program bytes as its length field says, and their 16-bit sum as it says.
// When no program came back (a silent or unplugged PLC), or it came back cut or damaged, or
// the file cannot be written, the file is left as it was, a level-0 event is logged and the
// operator is told so instead. A port that cannot be opened ends it silently.
#pragma once

#include <cstdint>
#include <span>

namespace velunor {

inline constexpr const char* kNothingReceivedText = "No program received from the PLC!";
inline constexpr const char* kDamagedProgramText =
    "The program received from the PLC is incomplete or damaged!";
inline constexpr const char* kWriteFailedText = "The file could not be written!";
// The success box: "Operation complete!", then "<path> holds the program read from the PLC."
inline constexpr const char* kOperationCompleteText = "Operation complete!";
inline constexpr const char* kWrittenText = " holds the program read from the PLC.";

// The bytes of the read-back answer around the program: two leading bytes, 01, the length.
inline constexpr int kReadBackFrameBytes = 6;

struct Session;

// True when the service call wrote data.upd.
bool DownloadProgram(Session& session);

// A read-back answer holds a whole program: its length field L (= N - 1) with n = L + 7
// bytes in all, and the 16-bit sum behind the program bytes equal to theirs.
bool ReadBackAnswerWhole(std::span<const std::uint8_t> answer);

}  // namespace velunor
