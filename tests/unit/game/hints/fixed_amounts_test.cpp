// Fixed amounts in scene texts: written by the amount rule with the device's decimal mark, and
// anything that is not a whole placeholder left as it stands.
#include "game/hints/fixed_amounts.h"

#include <gtest/gtest.h>

namespace outpost::hints {
namespace {

TEST(FixedAmountsTest, PlaceholdersAreWrittenByTheAmountRule) {
  struct Case {
    const char* text;
    char separator;
    const char* shown;
  };
  const Case cases[] = {
      {"Cost: {$:5000}, {RP:200}", '.', "Cost: 5000 $, 200 RP"},
      {"Cost: {$:10000}, {RP:800}", '.', "Cost: 10.0K $, 800 RP"},
      {"Стоимость: {$:2700000}, {RP:215000}", ',', "Стоимость: 2,7M $, 215,0K RP"},
      {"{$:2000000000}", '.', "2.0B $"},
      {"{$:9999}{RP:10000}", '.', "9999 $10.0K RP"},
      // Not placeholders: kept as written.
      {"{$:}", '.', "{$:}"},
      {"{$:12a}", '.', "{$:12a}"},
      {"{RP:5000", '.', "{RP:5000"},
      {"{€:5}", '.', "{€:5}"},
      {"{$:1234567890123}", '.', "{$:1234567890123}"},
      {"{{RP:1}}", '.', "{1 RP}"},
      {"no amounts", '.', "no amounts"},
      {"", '.', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FillAmounts(c.text, c.separator), c.shown);
  }
}

}  // namespace
}  // namespace outpost::hints
