// src/plc/ProgramReadBack.h
//
// DownloadProgram reads the program that is in the PLC: it reopens the port, sends the
// eight fixed block commands with their pauses and break, and keeps the answer to the last
// one (32 01) in ReadBackBuffer: two leading bytes, 01, the program length N - 1 high byte
// first, the N - 1 program bytes and their 16-bit sum, so readBackLength = N + 6. With
// readingStep clear (the service call) it also writes the program as a COD file,
// <root>/data.upd (0x02, then the program bytes; replaced atomically), and confirms with
// "Operation complete!". When no program came back (a silent or unplugged PLC) the file is
// left as it was and the operator is told so instead. A port that cannot be opened ends it
// silently.
#pragma once

namespace velunor {

inline constexpr const char* kNothingReceivedText = "No program received from the PLC!";

// The bytes of the read-back answer around the program: two leading bytes, 01, the length.
inline constexpr int kReadBackFrameBytes = 6;

struct Session;

void DownloadProgram(Session& session);

}  // namespace velunor
