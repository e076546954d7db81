// The text helpers that answers, row names and port name schemes are compared with.
#include <gtest/gtest.h>

#include <string>

#include "core/TextCase.h"

namespace velunor {
namespace {

// What an operator or an answers file gives: blanks around, a line's CR, letters of any case;
// bytes above ASCII (an ISO 8859-1 name) are never lowered or cut.
TEST(TextCase, TrimAndLowerKeepWhatIsBetweenTheBlanks) {
  struct Case {
    const char* given;
    const char* trimmed;
    const char* lowered;
  };
  const Case cases[] = {
      {"  Yes\t", "Yes", "  yes\t"},
      {"no\r", "no", "no\r"},
      {" \t\r ", "", " \t\r "},
      {"", "", ""},
      {"Two  Words", "Two  Words", "two  words"},
      {"\xDC" "BER ", "\xDC" "BER", "\xDC" "ber "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.given), c.trimmed) << c.given;
    EXPECT_EQ(Lower(c.given), c.lowered) << c.given;
  }
}

TEST(TextCase, PrefixesAndWholeTextsIgnoreCase) {
  struct Case {
    const char* text;
    const char* other;
    bool starts;
    bool equals;
  };
  const Case cases[] = {
      {"RFC2217://host:4000", "rfc2217://", true, false},
      {"socket://h:1", "SOCKET://", true, false},
      {"sock", "socket://", false, false},
      {"Meier", "meier", true, true},
      {"Meier", "Meier2", false, false},
      {"", "", true, true},
      {"\xC4rger", "\xE4rger", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartsWithNoCase(c.text, c.other), c.starts) << c.text << " / " << c.other;
    EXPECT_EQ(EqualsNoCase(c.text, c.other), c.equals) << c.text << " / " << c.other;
  }
}

}  // namespace
}  // namespace velunor
