// src/app/SavedProgramProof.h
//
// The check a restore makes of a saved program before anything is written: the proof
// beside the file (image/BackupProof.h) is read and the file's bytes, as the restore read
// them, are held against it. A file whose proof is missing is told apart from one whose
// proof refuses it (cut, padded, altered, a program not whole by its length field and sum)
// and from a proof that cannot be read or is no proof, so the restore can let --force
// write the first and never the others.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "image/BackupProof.h"

namespace velunor {

struct Session;

enum class ProofVerdict { Matches, Missing, Refused };

struct ProofCheck {
  ProofVerdict verdict = ProofVerdict::Missing;
  std::optional<BackupProof> proof;   // the proof read, when there was one
  std::string problem;                // why the file is refused, or that it has no proof
};

// A proof larger than this is no proof this system wrote.
inline constexpr long long kMaxProofBytes = 4096;

ProofCheck CheckSavedProgramProof(Session& session, const std::string& path,
                                  std::span<const std::uint8_t> saved);

inline constexpr const char* kNoProofFormat =
    "it has no proof (%s), so it cannot be checked; --force restores it unchecked";
inline constexpr const char* kUnreadableProofText = "its proof cannot be read";

}  // namespace velunor
