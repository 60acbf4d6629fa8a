#include "engine/printable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace outpost::engine {
namespace {

TEST(PrintableTest, ControlCharactersAreEscapedAndAllElseKept) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text, 'quoted' \\n stays", "plain text, 'quoted' \\n stays"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
      {"Русский ✓", "Русский ✓"},
      {"", ""},
  };
  for (const auto& [text, printable] : cases) EXPECT_EQ(Printable(text), printable);
}

}  // namespace
}  // namespace outpost::engine
