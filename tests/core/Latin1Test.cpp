// The ISO 8859-1 texts of the core against UTF-8 outside it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/Latin1.h"

namespace velunor {
namespace {

TEST(Latin1, EveryByteTurnsIntoUtf8AndBack) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Latin1ToUtf8("M\xFCller"), "M\xC3\xBCller");
  EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(all)), all);
  EXPECT_EQ(StrictUtf8ToLatin1(Latin1ToUtf8(all)), all);
}

TEST(Latin1, TypedTextOutsideIso88591BecomesQuestionMark) {
  struct Case {
    const char* typed;
    const char* latin1;
  };
  const Case cases[] = {
      {"M\xC3\xBCller \xE2\x82\xAC \xFF", "M\xFCller ? ?"},
      // Overlong forms of a line end, a slash and a letter: no character of their own, so a
      // typed answer can never carry a control character in by them.
      {"a\xC0\x8A" "b", "a?b"},
      {"\xC0\xAF", "?"},
      {"\xC1\x81", "?"},
      {"\xE0\x80\x8A", "?"},
      {"\xF0\x80\x80\x8A", "?"},
      {"\xC2\x80\xC3\xBF", "\x80\xFF"},   // the shortest forms at both ends still pass
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToLatin1(c.typed), c.latin1) << c.typed;
}

// Stored text that is not UTF-8 is told apart, so it can be read as ISO 8859-1.
TEST(Latin1, StrictReadingRefusesWhatIsNotUtf8) {
  struct Case {
    const char* bytes;
    std::optional<std::string> latin1;
  };
  const Case cases[] = {
      {"M\xC3\xBCller", "M\xFCller"},
      {"\xE2\x82\xAC", "?"},                 // a character past U+00FF
      {"M\xFCller", std::nullopt},           // ISO 8859-1 as it was stored before
      {"\xC3", std::nullopt},                // cut sequence
      {"\xC0\xAF", std::nullopt},            // overlong form
      {"\xED\xA0\x80", std::nullopt},        // surrogate
      {"\x80", std::nullopt},                // stray continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(StrictUtf8ToLatin1(c.bytes), c.latin1) << c.bytes;
}

}  // namespace
}  // namespace velunor
