// The report's texts: markup characters escaped, ISO 8859-1 as its bytes, every other
// character as a numeric character reference a browser shows as the character.
#include <gtest/gtest.h>

#include <string>

#include "log/HtmlText.h"

namespace velunor {
namespace {

TEST(HtmlText, EveryCharacterReachesTheIso88591Report) {
  const struct {
    const char* name;
    std::string text;
    std::string html;
  } cases[] = {
      {"markup", "<a href=\"x\">K&S</a>", "&lt;a href=&quot;x&quot;&gt;K&amp;S&lt;/a&gt;"},
      {"ISO 8859-1 as held", "Ma\xDF \xDF", "Ma\xDF \xDF"},
      {"typed past ISO 8859-1", "Ma\xC3\x9F \xC3\x9F\xE2\x82\xAC \xCE\x94", "Ma\xDF \xDF&#8364; &#916;"},
      {"a path the system gave in UTF-8", "C:/Pr\xC3\xBC" "fung/\xE8\xA9\xA6\xE9\xA8\x93/KVR_2345.htm",
       "C:/Pr\xFC" "fung/&#35430;&#39443;/KVR_2345.htm"},
      {"outside the basic plane", "\xF0\x9F\x98\x80", "&#128512;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HtmlEscape(c.text), c.html);
  }
  EXPECT_EQ(HtmlCommentText("a--\xE2\x82\xAC"), "a- -&#8364;");
}

}  // namespace
}  // namespace velunor
