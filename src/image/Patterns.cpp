#include "image/Patterns.h"

#include <utility>

namespace velunor {

int FindPattern(const std::uint8_t* data, int size, const std::uint8_t* pattern, int length) {
  if (length < 1 || size < length) return -1;
  for (int i = 0; i + length <= size; ++i) {
    int k = 0;
    while (k < length && (pattern[k] == 0x00 || data[i + k] == pattern[k])) ++k;
    if (k == length) return i;
  }
  return -1;
}

int FindInProgram(const std::uint8_t* image, int size, const std::uint8_t* pattern, int length) {
  if (size <= kFirstProgramIndex) return -1;
  const int found =
      FindPattern(image + kFirstProgramIndex, size - kFirstProgramIndex, pattern, length);
  return found < 0 ? -1 : found + kFirstProgramIndex;
}

std::vector<std::vector<std::uint8_t>> DmWordPatterns(int dm) {
  const auto d = static_cast<std::uint8_t>((dm + kHostPlc.dmLoadWordBase) & 0xFF);
  std::vector<std::vector<std::uint8_t>> patterns;
  for (const DmLoadForm& form : kHostPlc.dmLoads) {
    std::vector<std::uint8_t> pattern(form.bytes.begin(), form.bytes.begin() + form.length);
    pattern[kHostPlc.dmLoadWordByte] = d;
    patterns.push_back(std::move(pattern));
  }
  return patterns;
}

std::array<std::uint8_t, kFirstProgramIndex> ImageHead(std::size_t count) {
  return {kHostPlc.imageHead[0], kHostPlc.imageHead[1],
          static_cast<std::uint8_t>((count >> 8) & 0xFF), static_cast<std::uint8_t>(count & 0xFF)};
}

int FindDmWordIn(const std::uint8_t* image, int size, int dm) {
  for (const auto& pattern : DmWordPatterns(dm)) {
    const int found =
        FindInProgram(image, size, pattern.data(), static_cast<int>(pattern.size()));
    if (found >= 0) return found;
  }
  return -1;
}

}  // namespace velunor
