// The updater's texts with characters past ISO 8859-1: typed in UTF-8, held, and given out
// again in UTF-8 without a character lost or encoded twice.
#include <gtest/gtest.h>

#include <string>

#include "core/TypedText.h"

namespace velunor {
namespace {

TEST(TypedText, WhatIsTypedIsHeldInIso88591WhereItCanBeAndComesBackAsTyped) {
  const struct {
    const char* name;
    std::string typed;   // UTF-8
    std::string held;
  } cases[] = {
      {"ASCII", "Anna & Co", "Anna & Co"},
      {"ISO 8859-1 letters", "J\xC3\xB6rg M\xC3\xBCller", "J\xF6rg M\xFCller"},
      {"euro sign and Greek", "Ma\xC3\x9F \xC3\x9F\xE2\x82\xAC \xCE\x94", "Ma\xC3\x9F \xC3\x9F\xE2\x82\xAC \xCE\x94"},
      {"Cyrillic and CJK", "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82 \xE8\xA9\xA6\xE9\xA8\x93",
       "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82 \xE8\xA9\xA6\xE9\xA8\x93"},
      {"outside the basic plane", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      // "Ã¤" in ISO 8859-1 is C3 A4, which reads back as "ä": it is held in UTF-8.
      {"ISO 8859-1 that reads as UTF-8", "\xC3\x83\xC2\xA4", "\xC3\x83\xC2\xA4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextFromUtf8(c.typed), c.held);
    EXPECT_EQ(TextToUtf8(c.held), c.typed);
  }
}

TEST(TypedText, BytesThatAreNoUtf8AreTypedAsQuestionMarks) {
  const struct {
    const char* name;
    std::string typed;
    std::string held;
  } cases[] = {
      {"stray continuation byte", "a\x80" "b", "a?b"},
      {"cut sequence at the end", "\xE2\x82", "??"},
      {"overlong form", "\xC0\xAF", "??"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"ISO 8859-1 byte", "M\xFCller", "M?ller"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextFromUtf8(c.typed), c.held);
  }
}

// A line of the core joins its own ISO 8859-1 with a typed name and a path the system gave
// in UTF-8: each part is read as what it is.
TEST(TypedText, AMixedLineIsReadPartByPart) {
  const std::string line = "Kunde M\xFCller: C:/Pr\xC3\xBC" "fung/\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE";
  EXPECT_EQ(TextToUtf8(line), "Kunde M\xC3\xBCller: C:/Pr\xC3\xBC" "fung/\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE");
  EXPECT_EQ(TextCharacters("\xFC\xC3\xBC\xE2\x82\xAC"), (std::u32string{0xFC, 0xFC, 0x20AC}));
  // A lone lead byte before ASCII, and one at the end, are ISO 8859-1.
  EXPECT_EQ(TextCharacters("\xC3(\xE2"), (std::u32string{0xC3, '(', 0xE2}));
}

// A capacity counts characters: a UTF-8 letter is one, an ISO 8859-1 byte is one, and a
// text is never cut inside a letter.
TEST(TypedText, FirstCharactersCountsLettersNotBytes) {
  struct Case { const char* text; std::size_t count; const char* kept; };
  const Case cases[] = {
      {"plc", 2, "pl"},
      {"p\xC3\xB6rts", 2, "p\xC3\xB6"},
      {"p\xF6rts", 2, "p\xF6"},
      {"\xE8\xA9\xA6\xE9\xA8\x93/x", 2, "\xE8\xA9\xA6\xE9\xA8\x93"},
      {"\xCE\x94", 5, "\xCE\x94"},
      {"", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FirstCharacters(c.text, c.count), c.kept);
  }
}

}  // namespace
}  // namespace velunor
