#include "image/BackupProof.h"

#include <charconv>
#include <string>
#include <vector>

#include "core/Sha256.h"
#include "log/Format.h"

namespace velunor {

namespace {

constexpr std::size_t kSha256HexDigits = 64;

bool IsLowerHex(std::string_view text) {
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A whole decimal number from 0 to `highest`, nothing around it.
std::optional<long long> Number(std::string_view text, long long highest) {
  long long value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > highest) {
    return std::nullopt;
  }
  return value;
}

std::string_view WithoutBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::string ProofPathOf(const std::string& savedPath) { return savedPath + kProofSuffix; }

int ProgramSumOf(std::span<const std::uint8_t> saved) {
  unsigned sum = 0;
  for (std::size_t k = 1; k < saved.size(); ++k) sum += saved[k];
  return static_cast<int>(sum & 0xFFFFu);
}

BackupProof ProofOfSavedProgram(std::span<const std::uint8_t> saved, int serial,
                                const std::string& savedAt, const std::string& port) {
  BackupProof proof;
  proof.size = static_cast<long long>(saved.size());
  proof.sha256 = Sha256Hex(saved);
  proof.serial = serial;
  proof.savedAt = savedAt;
  proof.port = port;
  proof.lengthField = saved.empty() ? 0 : static_cast<int>(saved.size()) - 1;
  proof.sum = ProgramSumOf(saved);
  return proof;
}

std::string ProofText(const BackupProof& proof) {
  return std::string(kProofHeading) + "\n" +
         "size: " + std::to_string(proof.size) + "\n" +
         "sha256: " + proof.sha256 + "\n" +
         "serial: " + std::to_string(proof.serial) + "\n" +
         "time: " + proof.savedAt + "\n" +
         "port: " + proof.port + "\n" +
         "length: " + std::to_string(proof.lengthField) + "\n" +
         "sum: " + std::to_string(proof.sum) + "\n";
}

ProofReading ReadProofText(std::string_view text) {
  ProofReading reading;
  const std::size_t firstEnd = text.find('\n');
  if (WithoutBlanks(text.substr(0, firstEnd)) != kProofHeading) {
    reading.problem = "its proof does not begin with \"" + std::string(kProofHeading) + "\"";
    return reading;
  }
  BackupProof proof;
  bool bad = false;
  std::string badKey;
  std::size_t start = firstEnd == std::string_view::npos ? text.size() : firstEnd + 1;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = WithoutBlanks(line.substr(0, colon));
    const std::string_view value = WithoutBlanks(line.substr(colon + 1));
    auto number = [&](long long highest) {
      const auto n = Number(value, highest);
      if (!n && !bad) {
        bad = true;
        badKey = key;
      }
      return n.value_or(-1);
    };
    if (key == "size") {
      proof.size = number(1LL << 40);
    } else if (key == "sha256") {
      if (value.size() == kSha256HexDigits && IsLowerHex(value)) {
        proof.sha256 = value;
      } else if (!bad) {
        bad = true;
        badKey = key;
      }
    } else if (key == "serial") {
      const auto n = Number(value, 65535);
      proof.serial = n ? static_cast<int>(*n) : -1;
    } else if (key == "time") {
      proof.savedAt = value;
    } else if (key == "port") {
      proof.port = value;
    } else if (key == "length") {
      proof.lengthField = static_cast<int>(number(65535));
    } else if (key == "sum") {
      proof.sum = static_cast<int>(number(65535));
    }
  }
  if (!bad) {
    if (proof.size < 0) badKey = "size";
    else if (proof.sha256.empty()) badKey = "sha256";
    else if (proof.lengthField < 0) badKey = "length";
    else if (proof.sum < 0) badKey = "sum";
  }
  if (bad || !badKey.empty()) {
    reading.problem = "its proof has no sound \"" + badKey + "\" line";
    return reading;
  }
  reading.proof = proof;
  return reading;
}

std::string CheckAgainstProof(std::span<const std::uint8_t> saved, const BackupProof& proof) {
  const long long size = static_cast<long long>(saved.size());
  if (size < proof.size) return Format(kCutFormat, size, proof.size);
  if (size > proof.size) return Format(kPaddedFormat, size, proof.size);
  if (Sha256Hex(saved) != proof.sha256) return kAlteredText;
  const int programBytes = saved.empty() ? 0 : static_cast<int>(saved.size()) - 1;
  if (programBytes != proof.lengthField) return Format(kLengthFieldFormat, programBytes, proof.lengthField);
  const int sum = ProgramSumOf(saved);
  if (sum != proof.sum) return Format(kSumFormat, sum, proof.sum);
  return {};
}

}  // namespace velunor
