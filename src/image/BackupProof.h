// src/image/BackupProof.h
//
// What makes a saved program checkable: its proof, a small text file beside it
// (<saved file>.proof) that says what the file must be. It names the file's size and
// SHA-256, the serial number and UTC time of the reading, the port it came from, and the
// program's length field and 16-bit sum as the read-back answer gave them. The text is one
// "key: value" line each after the heading line "velunor backup proof 1"; a reader takes the
// keys it knows and passes over others, so a later version may add keys and still be read,
// and an older reader still checks what it knows. CheckAgainstProof says why a file is not
// the one its proof describes (cut, padded, altered) or why its program is not whole by its
// own length field and sum; it is pure, so a fuzz target can drive it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velunor {

inline constexpr const char* kProofSuffix = ".proof";
inline constexpr const char* kProofHeading = "velunor backup proof 1";

struct BackupProof {
  long long size = -1;        // bytes of the saved file: 02, then the program
  std::string sha256;         // of the whole saved file, 64 lower-case hex digits
  int serial = -1;            // the instrument's serial number when it was read
  std::string savedAt;        // "2026-12-21T22:35:00Z"
  std::string port;
  int lengthField = -1;       // the program's byte count as its length field gave it
  int sum = -1;               // the 16-bit sum behind the program bytes
};

// "<saved>.proof".
std::string ProofPathOf(const std::string& savedPath);

// The proof of `saved` (02, then the program) read from the PLC as `serial` at `savedAt`
// on `port`: its size, SHA-256, length field and sum computed from the bytes.
BackupProof ProofOfSavedProgram(std::span<const std::uint8_t> saved, int serial,
                                const std::string& savedAt, const std::string& port);

std::string ProofText(const BackupProof& proof);

struct ProofReading {
  std::optional<BackupProof> proof;
  std::string problem;        // why the text is no proof; empty when it is one
};

// Reads a proof's text: the heading line first, then every key this version needs (size,
// sha256, length, sum) present and well formed; serial, time and port are read when there.
ProofReading ReadProofText(std::string_view text);

// The 16-bit sum of the program bytes of a saved file (all bytes after the first).
int ProgramSumOf(std::span<const std::uint8_t> saved);

// Empty when `saved` is the file `proof` describes and its program is whole by the
// proof's length field and sum; else why not, in the words the operator is shown.
std::string CheckAgainstProof(std::span<const std::uint8_t> saved, const BackupProof& proof);

// The refusals' texts.
inline constexpr const char* kCutFormat = "the file is cut: %lld bytes, its proof says %lld";
inline constexpr const char* kPaddedFormat = "the file is longer than its proof says: %lld bytes, not %lld";
inline constexpr const char* kAlteredText =
    "the file is not the one saved: its SHA-256 differs from its proof's";
inline constexpr const char* kLengthFieldFormat =
    "its program is not whole: %d bytes, its length field says %d";
inline constexpr const char* kSumFormat =
    "its program is not whole: its sum is %04X, the read-back gave %04X";

}  // namespace velunor
