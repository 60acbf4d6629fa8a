// The shop on the test rig: buying and unlocking by kind, the restore of its keys, and what the
// frame step shows.
#include "game/shop/shop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/economy/clicker.h"
#include "game/events/event.h"
#include "game/shell/language.h"
#include "tests/support/rig.h"
#include "tests/support/values.h"

namespace outpost {
namespace {

using testing::Float;
using testing::Int;

using engine::StoreContent;
using engine::StoredValue;
using shop::ItemKind;
using shop::kCatalogue;

// Comparisons with NaN are false, so a check written the wrong way round would let a NaN balance
// buy.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr Rgba kMaxLevelColor{230, 0, 0, 255};

// ADD_FAILURE does not stop the test: after an unknown name it is marked as failed and carries on
// with the first item, so later messages may be about the wrong one.
std::size_t Index(std::string_view name) {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (kCatalogue[i].name == name) return i;
  }
  ADD_FAILURE() << "no item " << name;
  return 0;
}

// NaN differs from itself, so a plain equality check would fail just where a NaN balance or price
// was rightly left alone.
bool Same(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

class ShopTest : public ::testing::Test {
 protected:
  // Fields set on the components before this call play the part of the scene's values, and the
  // stored keys are restored over them. The components outlive each rig, so a test that starts
  // again must set the fields it relies on.
  void Start(StoreContent stored = {}) {
    language_.LANGUAGE = Language::kEnglish;
    rig_ = std::make_unique<testing::Rig>(
        std::initializer_list<Component*>{&clicker_, &event_, &language_, &shop_},
        std::move(stored));
    rig_->Start();
  }
  ShopItem& Item(std::string_view name) { return shop_.ITEMS[Index(name)]; }
  void Put(ShopItem& item, std::int32_t level, float cost, std::int32_t locked) {
    item.LVL = level;
    item.COST = cost;
    item.LOCKED = locked;
  }
  void Tap(std::string_view item) { rig_->engine().Call(shop_, item); }
  engine::Node& Object(const std::string& name) { return rig_->Object(name); }

  // Keys that a save made since `before` added or changed.
  std::vector<std::string> Written(const StoreContent& before) {
    // Reports keys that are new or hold another value. A key that disappeared, or one rewritten
    // with the same value, does not show up.
    std::vector<std::string> keys;
    for (const auto& [key, value] : rig_->store().committed()) {
      auto it = before.find(key);
      if (it == before.end() || !(it->second == value)) keys.push_back(key);
    }
    return keys;
  }

  Clicker clicker_;
  Event event_;
  Language language_;
  Shop shop_;
  // Declared last so that it is destroyed first, while the components it points to still exist.
  std::unique_ptr<testing::Rig> rig_;
};

// One tap, with the state before it and after it. The rows are filled by position, so a new field
// in the middle would shift the values of each row.
struct BuyCase {
  const char* what;
  std::string_view item;
  float cash, rp;
  std::int32_t level;
  float cost;
  std::int32_t locked;
  // After one tap:
  float cash_after, rp_after;
  std::int32_t level_after;
  float cost_after;
  std::int32_t locked_after;
  bool gains;                        // the item's gains were added to the rates
  std::vector<std::string> written;  // sorted; empty: the store is untouched
};

// The rows go through the kinds at their limits: exact, a little short, NaN, already finished. The
// last level of TOOL_KIT, for example, costs 512 out of 600 and leaves 88, level 10 and a price of
// 1024. Even with plenty of both currencies, one tap on ISS only unlocks it.
TEST_F(ShopTest, EachTapTakesAtMostOneStepAndSavesWhatItChanged) {
  const std::vector<BuyCase> cases = {
      {"open: an exact balance buys",
       "SECURITY_GUARD",
       100,
       7,
       0,
       100,
       0,
       0,
       7,
       1,
       200,
       0,
       true,
       {"CASH", "CASH_CLICK", "CASH_SEC", "SECURITY_GUARD_COST", "SECURITY_GUARD_LVL"}},
      {"open: level 9 buys the last level",
       "TOOL_KIT",
       600,
       0,
       9,
       512,
       0,
       88,
       0,
       10,
       1024,
       0,
       true,
       {"CASH", "RP_SEC", "TOOL_KIT_COST", "TOOL_KIT_LVL"}},
      {"open: short by a little",
       "SECURITY_GUARD",
       99.99f,
       0,
       0,
       100,
       0,
       99.99f,
       0,
       0,
       100,
       0,
       false,
       {}},
      {"open: level 10 blocks", "PISTOL", 1e9f, 0, 10, 100, 0, 1e9f, 0, 10, 100, 0, false, {}},
      {"open: NaN cash", "PISTOL", kNaN, 0, 0, 100, 0, kNaN, 0, 0, 100, 0, false, {}},
      {"open: NaN price", "PISTOL", 1e9f, 0, 0, kNaN, 0, 1e9f, 0, 0, kNaN, 0, false, {}},
      {"locked: RP short of the unlock, cash plenty",
       "FIGHTER_PLANE",
       1e9f,
       4999,
       0,
       100,
       0,
       1e9f,
       4999,
       0,
       100,
       0,
       false,
       {}},
      {"locked: exact RP only unlocks",
       "FIGHTER_PLANE",
       1e9f,
       5000,
       0,
       100,
       0,
       1e9f,
       0,
       0,
       100,
       1,
       false,
       {"FIGHTER_PLANE_LOCKED", "RP"}},
      {"locked: NaN RP", "FIGHTER_PLANE", 1e9f, kNaN, 0, 100, 0, 1e9f, kNaN, 0, 100, 0, false, {}},
      {"locked: unlocked buys a level",
       "FIGHTER_PLANE",
       150,
       1e9f,
       0,
       100,
       1,
       50,
       1e9f,
       1,
       200,
       1,
       true,
       {"CASH", "CASH_CLICK", "CASH_SEC", "FIGHTER_PLANE_COST", "FIGHTER_PLANE_LVL"}},
      {"locked: unlocked but short of cash",
       "FIGHTER_PLANE",
       99,
       1e9f,
       0,
       100,
       1,
       99,
       1e9f,
       0,
       100,
       1,
       false,
       {}},
      {"locked: unlocked at level 10",
       "ROVER",
       1e9f,
       1e9f,
       10,
       100,
       1,
       1e9f,
       1e9f,
       10,
       100,
       1,
       false,
       {}},
      {"locked: a progress value it never reaches",
       "BANK",
       1e9f,
       1e9f,
       0,
       100,
       2,
       1e9f,
       1e9f,
       0,
       100,
       2,
       false,
       {}},
      {"research: exact cash and RP",
       "CRYOCHAMBER",
       1000,
       100,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       1,
       true,
       {"CASH", "CASH_SEC", "CRYOCHAMBER_LOCKED", "RP"}},
      {"research: RP short", "CRYOCHAMBER", 1000, 99, 0, 0, 0, 1000, 99, 0, 0, 0, false, {}},
      {"research: cash short", "RADAR", 49999, 1e6f, 0, 0, 0, 49999, 1e6f, 0, 0, 0, false, {}},
      {"research: bought once only", "RADAR", 1e9f, 1e9f, 0, 0, 1, 1e9f, 1e9f, 0, 0, 1, false, {}},
      {"two-step: exact RP only unlocks",
       "ISS",
       1e9f,
       20000,
       0,
       0,
       0,
       1e9f,
       0,
       0,
       0,
       1,
       false,
       {"ISS_LOCKED", "RP"}},
      {"two-step: enough for both steps, still one",
       "ISS",
       1e9f,
       1e9f,
       0,
       0,
       0,
       1e9f,
       1e9f - 20000,
       0,
       0,
       1,
       false,
       {"ISS_LOCKED", "RP"}},
      {"two-step: RP short of the unlock",
       "ISS",
       1e9f,
       19999,
       0,
       0,
       0,
       1e9f,
       19999,
       0,
       0,
       0,
       false,
       {}},
      {"two-step: unlocked, exact cash and RP buy",
       "ISS",
       1e7f,
       1e6f,
       0,
       0,
       1,
       0,
       0,
       0,
       0,
       2,
       true,
       {"CASH", "CASH_SEC", "ISS_LOCKED", "RP", "RP_SEC"}},
      {"two-step: unlocked, RP short",
       "TELEPORT",
       2e9f,
       1e6f,
       0,
       0,
       1,
       2e9f,
       1e6f,
       0,
       0,
       1,
       false,
       {}},
      {"two-step: no third step",
       "TELEPORT",
       1e10f,
       1e10f,
       0,
       0,
       2,
       1e10f,
       1e10f,
       0,
       0,
       2,
       false,
       {}},
  };
  for (const BuyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    clicker_.CASH = c.cash;
    clicker_.RP = c.rp;
    // The three rates start at different values above zero, so gains that overwrote a rate or went
    // to the wrong one would show. FIGHTER_PLANE adds 3000 and 1500, giving 3001, 1502 and an
    // unchanged 3.
    clicker_.CASH_CLICK = 1;
    clicker_.CASH_SEC = 2;
    clicker_.RP_SEC = 3;
    ShopItem& item = Item(c.item);
    Put(item, c.level, c.cost, c.locked);
    // Taken after the start, so that anything start-up itself saves is not counted as written by
    // the tap.
    const StoreContent before = rig_->store().committed();

    Tap(c.item);

    EXPECT_TRUE(Same(clicker_.CASH, c.cash_after)) << clicker_.CASH;
    EXPECT_TRUE(Same(clicker_.RP, c.rp_after)) << clicker_.RP;
    EXPECT_EQ(item.LVL, c.level_after);
    EXPECT_TRUE(Same(item.COST, c.cost_after)) << item.COST;
    EXPECT_EQ(item.LOCKED, c.locked_after);
    // The catalogue's own numbers are pinned in rules_test; here, that they are what is added.
    const shop::Gains& g = kCatalogue[Index(c.item)].gains;
    EXPECT_EQ(clicker_.CASH_CLICK, c.gains ? 1 + g.cash_click : 1);
    EXPECT_EQ(clicker_.CASH_SEC, c.gains ? 2 + g.cash_sec : 2);
    EXPECT_EQ(clicker_.RP_SEC, c.gains ? 3 + g.rp_sec : 3);
    // The list must match exactly, so a rate the item does not raise must stay out of it: TOOL_KIT
    // raises only RP_SEC, and neither of the cash rates is listed.
    EXPECT_EQ(Written(before), c.written);
    // Whatever the tap wrote has to be committed by the end of the tap, with nothing left waiting
    // for a later save.
    EXPECT_TRUE(rig_->store().staged().empty());
  }
}

TEST_F(ShopTest, PricesDoubleUpToLevelTenAndEachSaveHoldsItsBalances) {
  Start();
  ShopItem& item = Item("DRONE");
  item.COST = 100;
  clicker_.CASH = 1e6f;
  // The three buys cost 100, 200 and 400, which makes 700 and leaves the price at 800. Each adds
  // 40 to the cash per second, hence 120.
  for (int i = 0; i < 3; ++i) Tap("DRONE");
  EXPECT_EQ(item.LVL, 3);
  EXPECT_EQ(item.COST, 800);
  EXPECT_EQ(clicker_.CASH, 1e6f - 700);
  EXPECT_EQ(clicker_.CASH_SEC, 120);

  // A kill right after the buy loses nothing that was paid for it.
  rig_->Restart();
  const StoreContent& stored = rig_->store().committed();
  EXPECT_EQ(stored.at("DRONE_LVL"), Int(3));
  EXPECT_EQ(stored.at("DRONE_COST"), Float(800));
  EXPECT_EQ(stored.at("CASH"), Float(1e6f - 700));
  EXPECT_EQ(stored.at("CASH_CLICK"), Float(240));
  EXPECT_EQ(stored.at("CASH_SEC"), Float(120));
  // The drone gives no RP, so its buys never write this key.
  EXPECT_EQ(stored.count("RP_SEC"), 0u);

  // Seven of these ten taps buy, costing 101600 in all, which the balance covers easily. The last
  // three meet level 10 and do nothing, so the price stops at 100 doubled ten times, 102400.
  for (int i = 0; i < 10; ++i) Tap("DRONE");
  EXPECT_EQ(item.LVL, 10);
  EXPECT_EQ(item.COST, 102400);
}

TEST_F(ShopTest, StartUpRestoresEachStoredKeyIntoItsFieldAndNothingElse) {
  // Every key, with a value of its own, against scene values that differ from all of them.
  StoreContent all;
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    const std::string name(kCatalogue[i].name);
    const auto n = static_cast<std::int32_t>(i);
    if (shop::IsUpgrade(kCatalogue[i].kind)) {
      all[name + "_LVL"] = Int(n % 10);
      all[name + "_COST"] = Float(1000.5f + static_cast<float>(i));
    }
    if (shop::HasLock(kCatalogue[i].kind)) all[name + "_LOCKED"] = Int(100 + n);
  }
  // Ten open upgrades have two keys, ten locked ones three, and eleven researches one: 20 + 30 +
  // 11. This guards the loop above, which would otherwise test less without a word if an item
  // changed kind.
  ASSERT_EQ(all.size(), 61u);
  // Set before the start, and different from all the stored values. A field still at -1 afterwards
  // was not touched by the restore, which is what the checks expect where a kind has no such key.
  for (ShopItem& item : shop_.ITEMS) Put(item, -1, -1, -1);
  Start(all);
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    SCOPED_TRACE(kCatalogue[i].name);
    const ShopItem& item = shop_.ITEMS[i];
    const auto n = static_cast<std::int32_t>(i);
    const bool upgrade = shop::IsUpgrade(kCatalogue[i].kind);
    EXPECT_EQ(item.LVL, upgrade ? n % 10 : -1);
    EXPECT_EQ(item.COST, upgrade ? 1000.5f + static_cast<float>(i) : -1);
    // Values from 100 up are no state an item can reach by tapping. They must come back as they
    // are, so the restore neither checks nor limits them.
    EXPECT_EQ(item.LOCKED, shop::HasLock(kCatalogue[i].kind) ? 100 + n : -1);
  }
}

TEST_F(ShopTest, AStoreWithSomeKeysRestoresOnlyThoseAndAStoredLevelTenBlocks) {
  // These are the scene's values. TANK_COST and ROCKET_COST are missing from the store, so 400 and
  // 50 must survive while the keys beside them are restored.
  Put(Item("TANK"), 2, 400, 0);
  Put(Item("ROCKET"), 0, 50, 0);
  Item("MOON_BASE").LOCKED = 0;
  Start({{"TANK_LVL", Int(10)}, {"ROCKET_LOCKED", Int(1)}, {"MOON_BASE_LOCKED", Int(2)}});
  EXPECT_EQ(Item("TANK").LVL, 10);
  EXPECT_EQ(Item("TANK").COST, 400);
  EXPECT_EQ(Item("ROCKET").LOCKED, 1);
  EXPECT_EQ(Item("ROCKET").COST, 50);
  EXPECT_EQ(Item("MOON_BASE").LOCKED, 2);

  clicker_.CASH = 1e9f;
  // The balance is more than enough, so only the restored level can refuse the tap, and the
  // refusal must not write anything.
  const StoreContent before = rig_->store().committed();
  Tap("TANK");
  EXPECT_EQ(Item("TANK").LVL, 10);
  EXPECT_EQ(clicker_.CASH, 1e9f);
  EXPECT_TRUE(Written(before).empty());
  EXPECT_TRUE(rig_->store().staged().empty());
}

// The label cuts its amount to one decimal while the number string rounds to three: 1234567 reads
// as 1.2M in one and 1.235 in the other. Prices above the ceiling are themselves lowered to
// 999999012864, the float nearest to 999999000000.
TEST_F(ShopTest, PriceLabelsFollowTheAmountFormatAndTheCeilingLowersThePrice) {
  struct PriceCase {
    float cost;
    const char* text;
    const char* number;
    float cost_after;
  };
  const PriceCase cases[] = {
      {9999, "9999 $", "9999", 9999},
      {10000, "10.0K $", "10.000", 10000},
      {12345, "12.3K $", "12.345", 12345},
      {1234567, "1.2M $", "1.235", 1234567},
      {1e12f, "999.9B $", "999.999", 999999012864.0f},
      {3e20f, "999.9B $", "999.999", 999999012864.0f},
  };
  Start();
  ShopItem& item = Item("HELICOPTER");
  for (const PriceCase& c : cases) {
    SCOPED_TRACE(c.text);
    item.COST = c.cost;
    rig_->Frame();
    EXPECT_EQ(Object("HELICOPTER_COST_TEXT").label()->text(), c.text);
    EXPECT_EQ(item.COST_STRING, c.number);
    EXPECT_EQ(item.COST, c.cost_after);
    // A second frame starts from the price the first one may have lowered, and must give the same
    // text.
    rig_->Frame();
    EXPECT_EQ(Object("HELICOPTER_COST_TEXT").label()->text(), c.text);
  }
  // The lowered price is not saved by the readout; the next buy pays it and saves its double.
  EXPECT_EQ(rig_->store().committed().count("HELICOPTER_COST"), 0u);
  // The balance lies just above the ceiling, so the lowered price can be paid. Doubling a float is
  // exact, so the saved price is precisely twice the ceiling; it goes above the ceiling until a
  // later frame lowers it.
  clicker_.CASH = 1e12f;
  Tap("HELICOPTER");
  EXPECT_EQ(rig_->store().committed().at("HELICOPTER_COST"), Float(2 * 999999012864.0f));
}

TEST_F(ShopTest, LevelLabelsCoversAndIndicatorsShowTheItemState) {
  // These colours differ from the ones the shop sets, so a label or indicator it should leave
  // alone can be told from one it has painted.
  const Rgba scene_level_color{200, 215, 255, 255};
  const Rgba scene_indicator{96, 104, 132, 255};
  Start();
  Object("PISTOL_LVL_TEXT").label()->SetColor(scene_level_color);
  Object("RADAR_INDICATOR").image()->SetColor(scene_indicator);
  Object("ISS_INDICATOR").image()->SetColor(scene_indicator);
  // The first state is one step short everywhere: a level below the last, a lock still shut, and a
  // two-step research that is unlocked but not bought. ISS then loses its cover while its
  // indicator keeps the scene's colour.
  Item("PISTOL").LVL = 9;
  Put(Item("BANK"), 3, 20000, 0);
  Item("ISS").LOCKED = 1;
  rig_->Frame();
  EXPECT_EQ(Object("PISTOL_LVL_TEXT").label()->text(), "LVL: 9");
  EXPECT_EQ(Item("PISTOL").LVL_STRING, "9");
  EXPECT_EQ(Object("PISTOL_LVL_TEXT").label()->color(), scene_level_color);
  EXPECT_TRUE(Object("PISTOL_COST_TEXT").label()->drawn());
  // Beneath a cover the labels are kept up to date all the same.
  EXPECT_TRUE(Object("BANK_LOCKED_PANEL").active());
  EXPECT_EQ(Object("BANK_LVL_TEXT").label()->text(), "LVL: 3");
  EXPECT_EQ(Object("BANK_COST_TEXT").label()->text(), "20.0K $");
  EXPECT_FALSE(Object("ISS_LOCKED_PANEL").active());
  EXPECT_EQ(Object("ISS_INDICATOR").image()->color(), scene_indicator);
  EXPECT_EQ(Object("RADAR_INDICATOR").image()->color(), scene_indicator);

  // Moves each item over its limit by hand, with no tap, so what changes below comes from the
  // frame alone.
  Item("PISTOL").LVL = 10;
  Item("BANK").LOCKED = 1;
  Item("ISS").LOCKED = 2;
  Item("RADAR").LOCKED = 1;
  rig_->Frame();
  EXPECT_EQ(Object("PISTOL_LVL_TEXT").label()->text(), "LVL: 10");
  EXPECT_EQ(Object("PISTOL_LVL_TEXT").label()->color(), kMaxLevelColor);
  EXPECT_FALSE(Object("PISTOL_COST_TEXT").label()->drawn());
  // At the last level the price label is hidden, not emptied: its text is still written from COST,
  // which is 0 here.
  EXPECT_EQ(Object("PISTOL_COST_TEXT").label()->text(), "0 $");
  EXPECT_FALSE(Object("BANK_LOCKED_PANEL").active());
  EXPECT_FALSE(Object("ISS_LOCKED_PANEL").active());
  EXPECT_EQ(Object("ISS_INDICATOR").image()->color(), kDoneColor);
  EXPECT_EQ(Object("RADAR_INDICATOR").image()->color(), kDoneColor);
}

TEST_F(ShopTest, TheFirstFrameAfterARestartShowsEveryItemInItsFinalLook) {
  StoreContent finished;
  for (const auto& entry : kCatalogue) {
    const std::string name(entry.name);
    if (shop::IsUpgrade(entry.kind)) finished[name + "_LVL"] = Int(10);
    if (shop::HasLock(entry.kind)) {
      // Two-step researches are finished at 2; for locked upgrades and plain researches the last
      // value is 1.
      finished[name + "_LOCKED"] = Int(entry.kind == ItemKind::kTwoStepResearch ? 2 : 1);
    }
  }
  Start(finished);
  // One frame has to be enough: the look is worked out from the restored fields, not from the taps
  // that once led to them.
  rig_->Frame();
  for (const auto& entry : kCatalogue) {
    SCOPED_TRACE(entry.name);
    const std::string name(entry.name);
    if (shop::IsUpgrade(entry.kind)) {
      EXPECT_EQ(Object(name + "_LVL_TEXT").label()->text(), "LVL: 10");
      EXPECT_EQ(Object(name + "_LVL_TEXT").label()->color(), kMaxLevelColor);
      EXPECT_FALSE(Object(name + "_COST_TEXT").label()->drawn());
    } else {
      EXPECT_EQ(Object(name + "_INDICATOR").image()->color(), kDoneColor);
    }
    // Covers are checked for the two kinds that are unlocked with RP before they can be bought.
    if (entry.kind == ItemKind::kLockedUpgrade || entry.kind == ItemKind::kTwoStepResearch) {
      EXPECT_FALSE(Object(name + "_LOCKED_PANEL").active());
    }
  }
}

TEST_F(ShopTest, ReadoutsAreWrittenEveryFrameFromTheItemsFields) {
  Start();
  ShopItem& item = Item("HELICOPTER");
  // Both references are kept across all the frames below, so the labels must stay the same objects
  // while their texts change.
  engine::Label& cost_text = *Object("HELICOPTER_COST_TEXT").label();
  engine::Label& level_text = *Object("HELICOPTER_LVL_TEXT").label();
  item.COST = 12345;
  rig_->Frame();
  // Written over between frames: the next frame puts every readout back, price unchanged.
  item.COST_STRING = "x";
  item.LVL_STRING = "y";
  cost_text.SetText("z");
  level_text.SetText("w");
  rig_->Frame();
  EXPECT_EQ(cost_text.text(), "12.3K $");
  EXPECT_EQ(item.COST_STRING, "12.345");
  EXPECT_EQ(level_text.text(), "LVL: 0");
  EXPECT_EQ(item.LVL_STRING, "0");
  // NaN leaves the price's readouts as they were; the same price as before it shows again.
  item.COST = kNaN;
  // A marker text is used because the old number would look the same whether the frame left it
  // alone or wrote it again.
  item.COST_STRING = "kept";
  rig_->Frame();
  EXPECT_EQ(item.COST_STRING, "kept");
  EXPECT_EQ(cost_text.text(), "12.3K $");
  // The price is back at the last one shown. A frame that skipped the work because the price had
  // not changed would leave the marker standing.
  item.COST = 12345;
  rig_->Frame();
  EXPECT_EQ(item.COST_STRING, "12.345");
  // A new level or price shows in the same frame.
  item.LVL = 3;
  // 12455 tells cutting from rounding: the label must read 12.4K, where rounding would give 12.5K.
  item.COST = 12455;
  rig_->Frame();
  EXPECT_EQ(level_text.text(), "LVL: 3");
  EXPECT_EQ(item.LVL_STRING, "3");
  EXPECT_EQ(item.COST_STRING, "12.455");
  EXPECT_EQ(cost_text.text(), "12.4K $");
}

}  // namespace
}  // namespace outpost
