// What the shop's hints show on the test rig: which rows can be bought now by kind and state,
// the badge, the done look, and the rows' texts in each language and decimal mark. The shop's
// own fields are set by hand, as its operations would leave them.
#include "game/hints/shop_hints.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/economy/clicker.h"
#include "game/events/event.h"
#include "game/shell/language.h"
#include "game/shop/shop.h"
#include "tests/support/rig.h"

namespace outpost {
namespace {

using shop::kCatalogue;

// A linear search over the catalogue. A misspelt name marks the test failed but does not stop it:
// 0 comes back, a valid index, and the test goes on with the first item.
std::size_t Index(std::string_view name) {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (kCatalogue[i].name == name) return i;
  }
  ADD_FAILURE() << "no item " << name;
  return 0;
}

// The rig gets plain pointers to the components below. It is declared after them and so destroyed
// before them, which keeps the pointers good for its whole life. The component fields belong to
// the test, so a value set before Start is still there when the rig is built.
class ShopHintsTest : public ::testing::Test {
 protected:
  void Start(std::int32_t language = Language::kEnglish, char decimal = '.') {
    rig_ = std::make_unique<testing::Rig>(
        std::initializer_list<Component*>{&clicker_, &event_, &language_, &shop_, &hints_},
        engine::StoreContent{}, engine::LocaleInfo{"en", decimal});
    // ITEMS runs parallel to the catalogue, index for index. A flat cost of 100 gives the tests a
    // known price to set balances against.
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) shop_.ITEMS[i].COST = 100;
    rig_->Start();
    // Set once the rig has started, then followed by a frame, because the texts are written by the
    // frame step and a test reads them right after Start.
    language_.LANGUAGE = language;
    rig_->Frame();
  }
  ShopItem& Item(std::string_view name) { return shop_.ITEMS[Index(name)]; }
  // Scene objects are named by item and part joined, as in "SECURITY_GUARD" + "_HINT".
  bool Active(std::string_view item, std::string_view part) {
    return rig_->Object(std::string(item) + std::string(part)).active();
  }
  std::string Text(const std::string& name) { return rig_->Object(name).label()->text(); }

  Clicker clicker_;
  Event event_;
  Language language_;
  Shop shop_;
  ShopHints hints_;
  std::unique_ptr<testing::Rig> rig_;
};

// All cases run on one rig, so each must overwrite whatever the one before it left in the shop and
// the balances.
TEST_F(ShopHintsTest, ARowIsHighlightedExactlyWhileItsNextStepCanBePaid) {
  // kHint expects the highlight, kDim the shade, and kDone neither of them but the finished mark.
  enum Look { kHint, kDim, kDone };
  struct Case {
    const char* item;
    std::int32_t level, locked;
    float cost, cash, rp;
    Look look;
  };
  // LOCKED counts the steps taken. FIGHTER_PLANE goes from 0 to 1 for 5000 RP, then sells levels
  // for cash. CRYOCHAMBER has a single step costing 1000 $ and 100 RP together, so 999 $ or 99 RP
  // leaves it dim. ISS takes two: 20000 RP to unlock, then 1e7 $ with 1e6 RP, and is done at 2.
  const Case cases[] = {
      {"SECURITY_GUARD", 0, 0, 100, 100, 0, kHint},  // an equal balance is enough
      {"SECURITY_GUARD", 0, 0, 100, 99.5f, 0, kDim},
      {"SECURITY_GUARD", 9, 0, 100, 100, 0, kHint},
      {"SECURITY_GUARD", 10, 0, 100, 1e9f, 0, kDone},  // at the top: nothing to buy, no shade
      {"FIGHTER_PLANE", 0, 0, 100, 1e9f, 4999, kDim},  // locked: RP pays, cash does not
      {"FIGHTER_PLANE", 0, 0, 100, 0, 5000, kHint},
      {"FIGHTER_PLANE", 0, 1, 100, 100, 0, kHint},  // unlocked: a level for cash
      {"FIGHTER_PLANE", 0, 1, 100, 99, 1e9f, kDim},
      {"CRYOCHAMBER", 0, 0, 0, 1000, 100, kHint},  // both prices at once
      {"CRYOCHAMBER", 0, 0, 0, 1000, 99, kDim},
      {"CRYOCHAMBER", 0, 0, 0, 999, 100, kDim},
      {"CRYOCHAMBER", 0, 1, 0, 1e9f, 1e9f, kDone},
      {"ISS", 0, 0, 0, 0, 20000, kHint},  // the unlock first
      {"ISS", 0, 0, 0, 1e9f, 19999, kDim},
      {"ISS", 0, 1, 0, 1e7f, 1e6f, kHint},
      {"ISS", 0, 1, 0, 1e7f, 999999, kDim},
      {"ISS", 0, 2, 0, 1e9f, 1e9f, kDone},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.item << " level " << c.level << " locked " << c.locked
                                      << " cash " << c.cash << " rp " << c.rp);
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
      shop_.ITEMS[i].LVL = ShopItem::kMaxLevel;  // everything else finished: the badge is c's
      // An upgrade is open at 1; for the other kinds 2 is past the last step, so none of them can
      // light the badge.
      shop_.ITEMS[i].LOCKED = shop::IsUpgrade(kCatalogue[i].kind) ? 1 : 2;
    }
    ShopItem& item = Item(c.item);
    item.LVL = c.level;
    item.LOCKED = c.locked;
    // Only upgrades take their price from COST here. The other rows of the table carry 0 and are
    // judged by their fixed prices.
    if (shop::IsUpgrade(kCatalogue[Index(c.item)].kind)) item.COST = c.cost;
    clicker_.CASH = c.cash;
    clicker_.RP = c.rp;
    rig_->Frame();
    EXPECT_EQ(Active(c.item, "_HINT"), c.look == kHint);
    EXPECT_EQ(Active(c.item, "_DIM"), c.look == kDim);
    EXPECT_EQ(rig_->Object("SHOP_BADGE").active(), c.look == kHint);
    if (shop::IsUpgrade(kCatalogue[Index(c.item)].kind)) {
      EXPECT_EQ(Active(c.item, "_MAX"), c.look == kDone) << "the chip the top level's red reads on";
    } else {
      EXPECT_EQ(Active(c.item, "_DONE"), c.look == kDone);
      // A finished item has no price left to show, so its cash text must not be drawn.
      EXPECT_EQ(rig_->Object(std::string(c.item) + "_PRICE_CASH_TEXT").label()->drawn(),
                c.look != kDone);
    }
  }
}

// A comparison with NaN is false, so "balance >= price" refuses while "not balance < price" would
// let everything through. After a plain Start the rows still have something to buy, which makes an
// unlit hint mean something.
TEST_F(ShopHintsTest, NotANumberAffordsNothing) {
  Start();
  clicker_.CASH = std::numeric_limits<float>::quiet_NaN();
  clicker_.RP = std::numeric_limits<float>::quiet_NaN();
  rig_->Frame();
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    EXPECT_FALSE(rig_->Object(std::string(kCatalogue[i].name) + "_HINT").active());
  }
  EXPECT_FALSE(rig_->Object("SHOP_BADGE").active());
}

TEST_F(ShopHintsTest, GainsAndFixedPricesFollowTheAmountRuleLanguageAndDecimalMark) {
  Start(Language::kRussian, ',');
  EXPECT_EQ(Text("SECURITY_GUARD_GAIN_TEXT"), "+2 $/Клик · +1 $/Сек");
  EXPECT_EQ(Text("TOOL_KIT_GAIN_TEXT"), "+1 RP/Сек");
  // Too long for one line: broken between the gains.
  EXPECT_EQ(Text("PORTAL_GUN_GAIN_TEXT"), "+600,0K $/Клик\n+300,0K $/Сек");
  EXPECT_EQ(Text("TELEPORT_UNLOCK_TEXT"), "2,5M RP");
  // Amounts below 10000 are written in full, and larger ones with one decimal and a letter: 5000
  // RP here, but 50,0K $ for the radar.
  EXPECT_EQ(Text("FIGHTER_PLANE_UNLOCK_TEXT"), "5000 RP");
  EXPECT_EQ(Text("RADAR_PRICE_CASH_TEXT"), "50,0K $");
  EXPECT_EQ(Text("RADAR_PRICE_RP_TEXT"), "3500 RP");
  EXPECT_EQ(Text("TELEPORT_PRICE_CASH_TEXT"), "2,0B $");
  EXPECT_EQ(Text("CRYOCHAMBER_DONE_TEXT"), "Куплено");

  // Switching the language rewrites nothing by itself; the next frame does.
  language_.ENGLISH();
  rig_->Frame();
  EXPECT_EQ(Text("SECURITY_GUARD_GAIN_TEXT"), "+2 $/Click · +1 $/Sec");
  EXPECT_EQ(Text("RADAR_GAIN_TEXT"), "+80 $/Sec · +17 RP/Sec");
  EXPECT_EQ(Text("CRYOCHAMBER_DONE_TEXT"), "Bought");
  // The comma stays in English, since the decimal mark comes from the device's locale and not from
  // the chosen language.
  EXPECT_EQ(Text("TELEPORT_UNLOCK_TEXT"), "2,5M RP");
}

// 150 $ covers the cost of 100 but not 200, so the row turns from hint to dim within one frame. At
// the top level the shade goes too, although 150 is still less than 200.
TEST_F(ShopHintsTest, APriceThatDoublesPastTheBalanceTurnsTheHintOffAtOnce) {
  Start();
  clicker_.CASH = 150;
  rig_->Frame();
  EXPECT_TRUE(Active("SECURITY_GUARD", "_HINT"));
  Item("SECURITY_GUARD").COST = 200;
  rig_->Frame();
  EXPECT_FALSE(Active("SECURITY_GUARD", "_HINT"));
  EXPECT_TRUE(Active("SECURITY_GUARD", "_DIM"));
  Item("SECURITY_GUARD").LVL = ShopItem::kMaxLevel;
  rig_->Frame();
  EXPECT_FALSE(Active("SECURITY_GUARD", "_DIM"));
}

}  // namespace
}  // namespace outpost
