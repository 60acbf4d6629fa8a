/*
 * Runs each text through Printable twice: by default quotes and backslashes get a backslash as
 * well, while with kWhole only control characters are escaped.
 */
#include "engine/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace outpost::engine {
namespace {

TEST(PrintableTest, ControlCharactersAreEscapedAndQuotesOnlyWhenQuoted) {
  struct Case {
    std::string text;
    std::string quoted;
    std::string whole;
  };
  // The NUL case passes its length of 7, since a plain literal would end at the NUL.
  const Case cases[] = {
      {"plain text, 'single'", "plain text, 'single'", "plain text, 'single'"},
      {"a\nb\rc\td", "a\\nb\\rc\\td", "a\\nb\\rc\\td"},
      {std::string("nul\0end", 7), "nul\\x00end", "nul\\x00end"},
      {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f", "\\x1b[31mred\\x7f"},
      {"say \"hi\" \\n", "say \\\"hi\\\" \\\\n", "say \"hi\" \\n"},
      {"Русский ✓", "Русский ✓", "Русский ✓"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(c.text), c.quoted);
    EXPECT_EQ(Printable(c.text, Shown::kWhole), c.whole);
  }
}

}  // namespace
}  // namespace outpost::engine
