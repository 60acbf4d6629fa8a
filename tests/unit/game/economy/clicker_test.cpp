// The economy's rules that a scenario cannot reach: start-up restore, tick order and the
// save set, on the test rig.
#include "game/economy/clicker.h"

#include <gtest/gtest.h>

#include "game/events/event.h"
#include "game/shell/language.h"
#include "game/shop/shop.h"
#include "tests/support/rig.h"
#include "tests/support/values.h"

namespace outpost {
namespace {

using testing::Float;
using testing::Int;

// Only CASH and RP_SEC are stored, so those replace the fields' values while RP 20 and CASH_SEC 3
// stay as set above. One second then pays 100 + 3 and 20 + 2. The committed CASH is already 103,
// so the save has to come after the payment of that second.
TEST(ClickerTest, RestoresOnlyTheStoredAmountsAndSavesTheEightKeysEverySecond) {
  Clicker clicker;
  Event event;
  Language language;
  clicker.CASH = 10;
  clicker.RP = 20;
  clicker.CASH_SEC = 3;
  event.TIMER_MIN = 7;
  event.TIMER_STOP = 1;  // no run, so the timer keeps still
  language.LANGUAGE = Language::kEnglish;
  Shop shop;
  testing::Rig rig({&clicker, &event, &language, &shop},
                   {{"CASH", Float(100)}, {"RP_SEC", Float(2)}});
  rig.Start();
  EXPECT_EQ(clicker.CASH, 100);
  EXPECT_EQ(clicker.RP, 20);
  EXPECT_EQ(clicker.RP_SEC, 2);
  EXPECT_EQ(clicker.CASH_SEC, 3);

  rig.Wait(1);
  EXPECT_EQ(clicker.CASH, 103);
  EXPECT_EQ(clicker.RP, 22);
  const auto& stored = rig.store().committed();
  for (const char* key : {"CASH", "RP", "CASH_CLICK", "CASH_SEC", "RP_SEC", "TIMER_EVENT",
                          "TIMER_MIN", "TIMER_SEC"}) {
    EXPECT_EQ(stored.count(key), 1u) << key;
  }
  EXPECT_EQ(stored.at("CASH"), Float(103));
  EXPECT_EQ(stored.at("TIMER_MIN"), Int(7));
  EXPECT_EQ(rig.Object("CASH_TEXT").label()->text(), "103");
}

// The bonuses use the rate seen in the last frame, so one frame must run before they are called.
// At 10 per second the two BONUS calls add 3600, 1800 each, and ADS_BONUS adds 5400. Reading the
// new rate of 1000 directly would pay a hundred times as much.
TEST(ClickerTest, BonusAndAdBonusPayWhatTheLastFrameReckoned) {
  Clicker clicker;
  Event event;
  Language language;
  language.LANGUAGE = Language::kEnglish;
  clicker.CASH_SEC = 10;
  clicker.RP_SEC = 3;
  Shop shop;
  testing::Rig rig({&clicker, &event, &language, &shop});
  rig.Start();
  rig.Frame();
  clicker.CASH_SEC = 1000;  // not seen before the next frame
  clicker.BONUS();
  clicker.BONUS();
  EXPECT_EQ(clicker.CASH, 3600);
  clicker.ADS_BONUS();
  EXPECT_EQ(clicker.CASH, 3600 + 5400);
  EXPECT_EQ(clicker.RP, 720);
}

}  // namespace
}  // namespace outpost
