#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "sim/SyntheticCod.h"
#include "image/Patterns.h"

namespace velunor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every start index of `pattern` in the file's image, frame head and length included, up to
// image index N-1.
std::vector<int> AllMatches(const Bytes& file, std::span<const std::uint8_t> pattern) {
  const int n = static_cast<int>(file.size());
  Bytes image = {0x30, 0x01, static_cast<std::uint8_t>((n - 1) >> 8),
                 static_cast<std::uint8_t>((n - 1) & 0xFF)};
  image.insert(image.end(), file.begin() + 1, file.end());
  std::vector<int> found;
  for (int start = 0; start < n; ++start) {
    const int at = FindPattern(image.data() + start, n - start, pattern.data(),
                               static_cast<int>(pattern.size()));
    if (at < 0) break;
    found.push_back(start + at);
    start += at;
  }
  return found;
}

std::vector<int> At(int codOffset) {
  return codOffset < 0 ? std::vector<int>{} : std::vector<int>{SyntheticCod::ImageIndex(codOffset)};
}

// Each item is found exactly where the builder says, and nowhere else, whatever the filler:
// also filler dense with the bytes the patterns are made of (even seeds), and sizes whose
// length field could begin a pattern (0x17, 0x18 or 0x98 in the frame head).
TEST(SyntheticCod, PatternsOccurOnlyWhereTheyWerePut) {
  const int kSizes[] = {19994, 0x1775 + 1, 0x0817 + 1, 0x1898 + 1};
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    SyntheticCod cod;
    cod.size = kSizes[seed % 4];
    cod.fillerSeed = seed;
    cod.patternBytesInFiller = seed % 2 == 0;
    cod.serial = static_cast<std::uint16_t>(seed * 2654435761u);   // any constant bytes
    cod.relay3000 = 0x9817;
    cod.relay3100 = 0x1798;
    cod.dms[25] = 0x1775;
    cod.dms[26] = 0x982E;
    cod.serialForm = static_cast<SerialForm>(seed % 4);
    const Bytes file = cod.Build();
    ASSERT_EQ(file.size(), static_cast<std::size_t>(cod.size));
    if (cod.patternBytesInFiller) {
      for (const std::uint8_t b : {0x17, 0x18, 0x98, 0x75, 0x2E}) {
        EXPECT_GT(std::count(file.begin() + 400, file.end(), b), 20) << int{b};
      }
    }
    EXPECT_EQ(file[0], 0x02);
    EXPECT_EQ(file[97] << 8 | file[98], 30);
    for (std::size_t form = 0; form < kSerialPatterns.size(); ++form) {
      EXPECT_EQ(AllMatches(file, kSerialPatterns[form]),
                form == seed % 4 ? At(cod.SerialOffset()) : std::vector<int>{});
    }
    for (int dm : SyntheticCod::kStandardDms) {
      SCOPED_TRACE(dm);
      const auto patterns = DmWordPatterns(dm);   // 0x2E, 0x23 and 5-byte forms
      EXPECT_EQ(AllMatches(file, patterns[0]), At(cod.DmOffset(dm)));
      EXPECT_EQ(AllMatches(file, patterns[1]), std::vector<int>{});
      EXPECT_EQ(AllMatches(file, patterns[2]), At(cod.DmOffset(dm)));
    }
    EXPECT_EQ(AllMatches(file, kRelay3000Pattern), At(cod.Relay3000Offset()));
    EXPECT_EQ(AllMatches(file, kRelay3100Pattern), At(cod.Relay3100Offset()));
  }
}

TEST(SyntheticCod, PlacesAndForms) {
  SyntheticCod cod;
  cod.size = 400;
  cod.serialForm = SerialForm::Op18Dm9;
  cod.serial = 0x1234;
  cod.serialOffset = 130;            // inside the first default slot: the slot moves on
  cod.dms[21] = 300;
  cod.dmForms[21] = DmForm::Bare;
  const Bytes file = cod.Build();
  EXPECT_EQ(cod.SerialOffset(), 130);
  EXPECT_EQ(Bytes(file.begin() + 130, file.begin() + 136), (Bytes{0x18, 0x12, 0x34, 0x75, 0x39, 0x2E}));
  const int dm21 = cod.DmOffset(21);
  EXPECT_EQ(Bytes(file.begin() + dm21, file.begin() + dm21 + 6), (Bytes{0x17, 0x01, 0x2C, 0x75, 0x45, 0x40}));
  EXPECT_EQ(cod.DmOffset(20), 120);
  EXPECT_EQ(dm21, 137);             // the slot at 136 would touch the serial instruction
  EXPECT_EQ(cod.DmOffset(99), -1);
  // The last slot that fits ends at the file's end; the one after it is left out.
  EXPECT_EQ(cod.Relay3000Offset(), 393);
  EXPECT_EQ(cod.Relay3100Offset(), -1);
}

TEST(SyntheticCod, TinyFiles) {
  SyntheticCod cod;
  cod.size = 1;
  EXPECT_EQ(cod.Build(), Bytes{0x02});
  EXPECT_EQ(cod.SerialOffset(), -1);
  cod.size = 0;
  EXPECT_TRUE(cod.Build().empty());
}

}  // namespace
}  // namespace velunor::test
