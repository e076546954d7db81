// The proof beside a saved program: the text this system writes, read back as it was;
// texts that are no proof refused with the key they lack; lines a later version may add, a
// CR before each line feed and blanks around values passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/BackupProof.h"

namespace velunor {
namespace {

constexpr const char* kSha = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

const std::string kWritten = std::string("velunor backup proof 1\n") +
                             "size: 4\nsha256: " + kSha +
                             "\nserial: 2345\ntime: 2026-12-21T22:35:00Z\nport: /dev/ttyUSB0\nlength: 3\nsum: 300\n";

TEST(BackupProof, TheTextWrittenIsReadAsItWas) {
  BackupProof proof;
  proof.size = 4;
  proof.sha256 = kSha;
  proof.serial = 2345;
  proof.savedAt = "2026-12-21T22:35:00Z";
  proof.port = "/dev/ttyUSB0";
  proof.lengthField = 3;
  proof.sum = 300;
  EXPECT_EQ(ProofText(proof), kWritten);
  const ProofReading reading = ReadProofText(kWritten);
  ASSERT_TRUE(reading.proof) << reading.problem;
  EXPECT_EQ(reading.proof->size, 4);
  EXPECT_EQ(reading.proof->sha256, kSha);
  EXPECT_EQ(reading.proof->serial, 2345);
  EXPECT_EQ(reading.proof->savedAt, "2026-12-21T22:35:00Z");
  EXPECT_EQ(reading.proof->port, "/dev/ttyUSB0");
  EXPECT_EQ(reading.proof->lengthField, 3);
  EXPECT_EQ(reading.proof->sum, 300);
}

struct TextCase {
  const char* name;
  std::string text;
  std::string problem;   // empty: it reads
};

TEST(BackupProof, TextsThatAreNoProofAreRefusedByWhatTheyLack) {
  std::string crlf;
  for (const char c : kWritten) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const TextCase cases[] = {
      {"a later version's extra line", kWritten + "signature: abc\n", ""},
      {"CR LF lines", crlf, ""},
      {"blanks around a value", "velunor backup proof 1\nsize:   4  \nsha256: " + std::string(kSha) + "\nlength: 3\nsum: 300\n", ""},
      {"no heading", kWritten.substr(kWritten.find('\n') + 1), "its proof does not begin with \"velunor backup proof 1\""},
      {"empty", "", "its proof does not begin with \"velunor backup proof 1\""},
      {"no size", "velunor backup proof 1\nsha256: " + std::string(kSha) + "\nlength: 3\nsum: 300\n",
       "its proof has no sound \"size\" line"},
      {"a size that is no number", "velunor backup proof 1\nsize: 4x\nsha256: " + std::string(kSha) + "\nlength: 3\nsum: 300\n",
       "its proof has no sound \"size\" line"},
      {"a short SHA-256", "velunor backup proof 1\nsize: 4\nsha256: 9f86\nlength: 3\nsum: 300\n",
       "its proof has no sound \"sha256\" line"},
      {"an upper-case SHA-256", "velunor backup proof 1\nsize: 4\nsha256: 9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08\nlength: 3\nsum: 300\n",
       "its proof has no sound \"sha256\" line"},
      {"a sum beyond 16 bits", "velunor backup proof 1\nsize: 4\nsha256: " + std::string(kSha) + "\nlength: 3\nsum: 65536\n",
       "its proof has no sound \"sum\" line"},
      {"a negative length", "velunor backup proof 1\nsize: 4\nsha256: " + std::string(kSha) + "\nlength: -3\nsum: 300\n",
       "its proof has no sound \"length\" line"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ProofReading reading = ReadProofText(c.text);
    EXPECT_EQ(reading.problem, c.problem);
    EXPECT_EQ(reading.proof.has_value(), c.problem.empty());
  }
}

// A proof made of four bytes spelled here, then the file (or the proof) changed in one way.
TEST(BackupProof, AFileIsHeldAgainstEveryLineOfItsProof) {
  const std::vector<std::uint8_t> saved = {0x02, 0x10, 0x20, 0x30};
  const BackupProof proof = ProofOfSavedProgram(saved, 2345, "2026-12-21T22:35:00Z", "COM1");
  EXPECT_EQ(proof.size, 4);
  EXPECT_EQ(proof.lengthField, 3);
  EXPECT_EQ(proof.sum, 0x60);
  EXPECT_EQ(CheckAgainstProof(saved, proof), "");
  std::vector<std::uint8_t> cut(saved.begin(), saved.begin() + 3);
  EXPECT_EQ(CheckAgainstProof(cut, proof), "the file is cut: 3 bytes, its proof says 4");
  std::vector<std::uint8_t> padded = saved;
  padded.push_back(0);
  EXPECT_EQ(CheckAgainstProof(padded, proof), "the file is longer than its proof says: 5 bytes, not 4");
  std::vector<std::uint8_t> altered = saved;
  altered[2] = 0x21;
  EXPECT_EQ(CheckAgainstProof(altered, proof), kAlteredText);
  BackupProof otherLength = proof;
  otherLength.lengthField = 2;
  EXPECT_EQ(CheckAgainstProof(saved, otherLength), "its program is not whole: 3 bytes, its length field says 2");
  BackupProof otherSum = proof;
  otherSum.sum = 0x61;
  EXPECT_EQ(CheckAgainstProof(saved, otherSum), "its program is not whole: its sum is 0060, the read-back gave 0061");
}

}  // namespace
}  // namespace velunor
