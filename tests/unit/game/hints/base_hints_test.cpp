// The base's picture on the test rig: one stage shown at a time, the highest shop stage of an
// upgrade bought, whatever else is bought.
#include "game/hints/base_hints.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/economy/clicker.h"
#include "game/events/event.h"
#include "game/shell/language.h"
#include "game/shop/catalogue.h"
#include "game/shop/shop.h"
#include "tests/support/rig.h"

namespace outpost {
namespace {

std::size_t Index(std::string_view name) {
  for (std::size_t i = 0; i < shop::kCatalogue.size(); ++i) {
    if (shop::kCatalogue[i].name == name) return i;
  }
  ADD_FAILURE() << "no item " << name;
  return 0;
}

TEST(BaseHintsTest, TheBaseShowsTheHighestStageOfAnUpgradeBought) {
  struct Case {
    std::vector<std::pair<const char*, std::int32_t>> levels;
    int stage;
  };
  const Case cases[] = {
      {{}, 1},
      {{{"SECURITY_GUARD", 10}, {"CONTAINMENT_CHAMBER", 3}}, 1},
      {{{"DRONE", 1}}, 2},
      {{{"HELICOPTER", 1}}, 2},
      {{{"FIGHTER_PLANE", 1}}, 3},
      {{{"SPUTNIK", 2}, {"TOOL_KIT", 1}}, 3},
      {{{"ROCKET", 1}}, 4},
      {{{"PORTAL_GUN", 10}}, 4},
      // Researches are no part of the picture; an upgrade unlocked but not bought is none.
      {{{"TELEPORT", 1}}, 1},
  };
  Clicker clicker;
  Event event;
  Language language;
  Shop shop;
  BaseHints hints;
  testing::Rig rig({&clicker, &event, &language, &shop, &hints});
  rig.Start();
  for (const Case& c : cases) {
    for (ShopItem& item : shop.ITEMS) item.LVL = 0;
    for (auto [name, level] : c.levels) shop.ITEMS[Index(name)].LVL = level;
    shop.ITEMS[Index("ROCKET")].LOCKED = 1;  // unlocked, which alone grows nothing
    rig.Frame();
    SCOPED_TRACE(c.stage);
    for (int s = 1; s <= kBaseStages; ++s) {
      EXPECT_EQ(rig.Object("BASE_STAGE_" + std::to_string(s)).active(), s == c.stage) << s;
    }
  }
}

}  // namespace
}  // namespace outpost
