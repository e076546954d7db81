#include "app/SavedProgramProof.h"

#include <string>
#include <vector>

#include "core/FileStore.h"
#include "core/Session.h"
#include "log/Format.h"

namespace velunor {

ProofCheck CheckSavedProgramProof(Session& session, const std::string& path,
                                  std::span<const std::uint8_t> saved) {
  ProofCheck check;
  const std::string proofPath = ProofPathOf(path);
  const auto file = session.files.OpenToRead(proofPath);
  if (!file) {
    const bool missing = !session.files.NameTaken(proofPath);
    check.verdict = missing ? ProofVerdict::Missing : ProofVerdict::Refused;
    check.problem = missing ? Format(kNoProofFormat, proofPath.c_str()) : kUnreadableProofText;
    return check;
  }
  check.verdict = ProofVerdict::Refused;
  const long long size = file->Size();
  if (size < 0 || size > kMaxProofBytes) {
    check.problem = kUnreadableProofText;
    return check;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadWhole(*file, bytes)) {
    check.problem = kUnreadableProofText;
    return check;
  }
  const ProofReading reading = ReadProofText(std::string(bytes.begin(), bytes.end()));
  if (!reading.proof) {
    check.problem = reading.problem;
    return check;
  }
  check.proof = reading.proof;
  check.problem = CheckAgainstProof(saved, *reading.proof);
  if (check.problem.empty()) check.verdict = ProofVerdict::Matches;
  return check;
}

}  // namespace velunor
