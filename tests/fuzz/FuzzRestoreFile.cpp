// Fuzz target: a saved program and the proof beside it, as a restore reads them. The input
// is [proof length, 2 bytes high first] [the proof's text] [the saved file]. Properties:
// reading ends without fault; a file accepted with a proof is exactly the file the proof
// describes (size, SHA-256, length field, sum) and holds what was read; a proof that
// reads, written again and read, is the same proof; a file's own proof always accepts it.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "TestSession.h"
#include "app/Restore.h"
#include "core/Sha256.h"
#include "image/BackupProof.h"

using namespace velunor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static test::TestSession t;   // one root folder for the whole run
  if (size < 2) return 0;
  const std::size_t proofLength = std::min<std::size_t>(size - 2, data[0] << 8 | data[1]);
  const std::string proofText(reinterpret_cast<const char*>(data) + 2, proofLength);
  const std::vector<std::uint8_t> saved(data + 2 + proofLength, data + size);
  const std::string path = t.RootFile("saved.upd");
  test::WriteFileBytes(path, std::string(saved.begin(), saved.end()));
  test::WriteFileBytes(path + kProofSuffix, proofText);

  const RestoreFile file = ReadRestoreFile(t.session, path);
  if (file.problem.empty() && file.proof) {
    FUZZ_CHECK(file.bytes == saved);
    FUZZ_CHECK(file.proof->size == static_cast<long long>(saved.size()));
    FUZZ_CHECK(file.proof->sha256 == Sha256Hex(saved));
    FUZZ_CHECK(file.proof->lengthField == static_cast<int>(saved.size()) - 1);
    FUZZ_CHECK(file.proof->sum == ProgramSumOf(saved));
  }
  if (file.problem.empty()) FUZZ_CHECK(file.proof || !file.noProof.empty());

  const ProofReading reading = ReadProofText(proofText);
  FUZZ_CHECK(reading.proof.has_value() == reading.problem.empty());
  if (reading.proof) {
    const ProofReading again = ReadProofText(ProofText(*reading.proof));
    FUZZ_CHECK(again.proof.has_value());
    FUZZ_CHECK(again.proof->size == reading.proof->size && again.proof->sha256 == reading.proof->sha256 &&
               again.proof->lengthField == reading.proof->lengthField && again.proof->sum == reading.proof->sum);
  }
  const BackupProof own = ProofOfSavedProgram(saved, 1234, "2026-12-21T22:35:00Z", "/dev/ttyUSB0");
  FUZZ_CHECK(CheckAgainstProof(saved, own).empty());
  return 0;
}
