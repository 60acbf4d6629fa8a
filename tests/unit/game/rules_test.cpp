// The game's numbers as the rules give them, written out literally and once: every item's prices
// and gains, every state of the event chain with its cost, reward and next offer, and the
// revenue labels in both languages. Each is checked through the components themselves, so a
// changed number anywhere in the game fails here. The other tests take these numbers from the
// game's tables and check the mechanics around them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/economy/clicker.h"
#include "game/events/event.h"
#include "game/shell/language.h"
#include "game/shop/shop.h"
#include "tests/support/rig.h"
#include "tests/support/values.h"

namespace outpost {
namespace {

using testing::Int;

// The components the shop and the chain work with, on the test rig.
struct Game {
  Clicker clicker;
  Shop shop;
  Event event;
  Language language;
  // The rig is given plain pointers to the four components, so a Game has to stay where it was
  // built. Members are destroyed in reverse order, so with the rig declared last it goes before
  // the components it points to.
  std::unique_ptr<testing::Rig> rig;

  // `stored` is what the store holds before start-up. A test that needs a certain state of the
  // chain passes it as keys, such as EVENT = 4, and the start restores it into the components; by
  // default the game starts on an empty store.
  explicit Game(engine::StoreContent stored = {}) {
    language.LANGUAGE = 1;
    rig = std::make_unique<testing::Rig>(
        std::initializer_list<Component*>{&clicker, &shop, &event, &language}, std::move(stored));
    rig->Start();
  }
  // Operations are called by name through the engine. The shop's operations are named after its
  // items, so a rule's name serves both to find the item and to tap it.
  void Tap(std::string_view operation, Component& on) { rig->engine().Call(on, operation); }
  // The calls of the chain's own operations that are waiting, with their due times.
  std::vector<std::pair<std::string, double>> EventCalls() {
    // The queue belongs to the whole engine, so calls aimed at the other components are dropped
    // here and a test can compare the complete list with what the chain alone should have waiting.
    std::vector<std::pair<std::string, double>> calls;
    for (const auto& call : rig->engine().timed_calls().Pending()) {
      if (call.target == &event) calls.emplace_back(std::string(call.operation), call.due);
    }
    return calls;
  }
};

// The largest amount below `price`.
float Short(float price) {
  // A fixed step such as 1 would not do for large prices: floats near 2000000000 lie 128 apart, so
  // subtracting 1 rounds back to the price itself. The neighbouring float, here 1999999872, is the
  // tightest shortfall that can be put into a balance.
  return std::nextafter(price, 0.0f);
}

// The kind decides how many steps an item has. An open upgrade is bought level by level; a locked
// one first has its lock opened with RP. A research is bought once for cash and RP together, and a
// two-step research needs an RP unlock before that.
enum class Kind { kOpen, kLocked, kResearch, kTwoStep };

struct ItemRule {
  const char* name;
  Kind kind;
  float unlock_rp;   // locked upgrades and two-step researches
  float cash_price;  // researches; an upgrade pays its current price
  float rp_price;    // researches
  float cash_click, cash_sec, rp_sec;
};

// In the shop's order.
constexpr ItemRule kItems[] = {
    {"SECURITY_GUARD", Kind::kOpen, 0, 0, 0, 2, 1, 0},
    {"TOOL_KIT", Kind::kOpen, 0, 0, 0, 0, 0, 1},
    {"PISTOL", Kind::kOpen, 0, 0, 0, 10, 5, 0},
    {"COMPUTER", Kind::kOpen, 0, 0, 0, 0, 0, 5},
    {"CONTAINMENT_CHAMBER", Kind::kOpen, 0, 0, 0, 50, 25, 0},
    {"DRONE", Kind::kOpen, 0, 0, 0, 80, 40, 0},
    {"OBSERVATORY", Kind::kOpen, 0, 0, 0, 0, 0, 30},
    {"TANK", Kind::kOpen, 0, 0, 0, 300, 150, 0},
    {"LASER_RIFLE", Kind::kOpen, 0, 0, 0, 0, 0, 100},
    {"HELICOPTER", Kind::kOpen, 0, 0, 0, 1000, 500, 0},
    {"FIGHTER_PLANE", Kind::kLocked, 5000, 0, 0, 3000, 1500, 0},
    {"ROBOT_HELPER", Kind::kLocked, 8500, 0, 0, 0, 0, 500},
    {"BANK", Kind::kLocked, 15000, 0, 0, 10000, 5000, 0},
    {"SPACE_SUIT", Kind::kLocked, 25000, 0, 0, 0, 0, 2000},
    {"SPUTNIK", Kind::kLocked, 42000, 0, 0, 22000, 11000, 0},
    {"ROCKET", Kind::kLocked, 70000, 0, 0, 70000, 35000, 0},
    {"MARS_STATION", Kind::kLocked, 150000, 0, 0, 0, 0, 10000},
    {"SPACESHIP", Kind::kLocked, 230000, 0, 0, 180000, 90000, 0},
    {"ROVER", Kind::kLocked, 750000, 0, 0, 0, 0, 50000},
    {"PORTAL_GUN", Kind::kLocked, 1000000, 0, 0, 600000, 300000, 0},
    {"CRYOCHAMBER", Kind::kResearch, 0, 1000, 100, 0, 15, 0},
    {"RADAR", Kind::kResearch, 0, 50000, 3500, 0, 80, 17},
    {"ROCKET_FUEL", Kind::kResearch, 0, 350000, 25000, 0, 600, 50},
    {"ENERGY_SHIELD", Kind::kResearch, 0, 1000000, 120000, 0, 2000, 300},
    {"HYPERDRIVE", Kind::kResearch, 0, 5000000, 450000, 0, 8000, 850},
    {"ISS", Kind::kTwoStep, 20000, 10000000, 1000000, 0, 30000, 3000},
    {"NEW_ELEMENT", Kind::kTwoStep, 50000, 28000000, 2500000, 0, 90000, 10000},
    {"MOON_BASE", Kind::kTwoStep, 100000, 80000000, 5000000, 0, 270000, 30000},
    {"NEURAL_NETWORK", Kind::kTwoStep, 350000, 240000000, 16000000, 0, 870000, 90000},
    {"MARS_BASE", Kind::kTwoStep, 1000000, 700000000, 48000000, 0, 2500000, 250000},
    {"TELEPORT", Kind::kTwoStep, 2500000, 2000000000, 150000000, 0, 8000000, 770000},
};

// Takes each item from untouched to its first buy on a game of its own, stopping just short of
// each price on the way. A two-step research such as ISS passes through LOCKED 0, 1 and 2; a
// locked upgrade such as BANK ends at LOCKED 1 and level 1.
TEST(RulesTest, EachItemCostsAndGivesWhatTheCatalogueSays) {
  // The loop uses one index for the rules, the catalogue and the shop's ITEMS, so a difference in
  // length has to stop the test before anything is read.
  ASSERT_EQ(std::size(kItems), shop::kCatalogue.size());
  for (std::size_t i = 0; i < std::size(kItems); ++i) {
    const ItemRule& rule = kItems[i];
    SCOPED_TRACE(rule.name);
    EXPECT_EQ(shop::kCatalogue[i].name, rule.name);
    Game game;
    Clicker& c = game.clicker;
    ShopItem& item = game.shop.ITEMS[i];
    const bool upgrade = rule.kind == Kind::kOpen || rule.kind == Kind::kLocked;
    item.LVL = 0;
    item.COST = 100;
    item.LOCKED = 0;

    // A lock takes exactly its price in RP: a hair short leaves it shut.
    if (rule.kind == Kind::kLocked || rule.kind == Kind::kTwoStep) {
      // This is twice the dearest cash price in the table, so only RP can hold the tap back. It
      // must also come through untouched, which shows that the unlocking tap does not go on to
      // buy.
      c.CASH = 4e9f;
      c.RP = Short(rule.unlock_rp);
      game.Tap(rule.name, game.shop);
      EXPECT_EQ(item.LOCKED, 0);
      c.RP = rule.unlock_rp;
      game.Tap(rule.name, game.shop);
      EXPECT_EQ(item.LOCKED, 1);
      EXPECT_EQ(c.RP, 0);
      EXPECT_EQ(c.CASH, 4e9f);
    }

    // The buy takes exactly its prices: a hair short of either leaves it unbought.
    const float cash_price = upgrade ? 100 : rule.cash_price;
    // Each pair is short in one currency and exact in the other, so each price is shown to block
    // on its own. Upgrades are left out: their RP price is 0, and Short(0) is still 0.
    if (!upgrade) {
      for (const auto& [cash, rp] : {std::pair{Short(cash_price), rule.rp_price},
                                     std::pair{cash_price, Short(rule.rp_price)}}) {
        c.CASH = cash;
        c.RP = rp;
        game.Tap(rule.name, game.shop);
        EXPECT_EQ(item.LOCKED, rule.kind == Kind::kTwoStep ? 1 : 0);
      }
    }
    c.CASH = cash_price;
    c.RP = rule.rp_price;
    // With the rates at zero, what stands in them after the tap is the item's gain itself.
    // CRYOCHAMBER, for one, must leave 0, 15 and 0.
    c.CASH_CLICK = 0;
    c.CASH_SEC = 0;
    c.RP_SEC = 0;
    game.Tap(rule.name, game.shop);
    EXPECT_EQ(c.CASH, 0);
    EXPECT_EQ(c.RP, 0);
    EXPECT_EQ(c.CASH_CLICK, rule.cash_click);
    EXPECT_EQ(c.CASH_SEC, rule.cash_sec);
    EXPECT_EQ(c.RP_SEC, rule.rp_sec);
    if (upgrade) {
      EXPECT_EQ(item.LVL, 1);
      // The price doubles with the level, from the 100 set above to 200.
      EXPECT_EQ(item.COST, 200);
    } else {
      EXPECT_EQ(item.LOCKED, rule.kind == Kind::kTwoStep ? 2 : 1);
    }
  }
}

// Launches sit at every fourth state from 0 to 36. Tapping EVENT_OK there must take both prices
// and move the chain on by one, or do nothing at all if either balance is short.
TEST(RulesTest, EachLaunchOfTheChainCostsWhatItSays) {
  struct Launch {
    std::int32_t state;
    float cash, rp;
  };
  constexpr Launch kLaunches[] = {
      {0, 5000, 200},        {4, 7500, 500},        {8, 10000, 800},       {12, 120000, 3200},
      {16, 200000, 5000},    {20, 750000, 35000},   {24, 2700000, 150000}, {28, 3500000, 215000},
      {32, 5000000, 300000}, {36, 6000000, 660000},
  };
  for (const Launch& launch : kLaunches) {
    SCOPED_TRACE(launch.state);
    Game game({{"EVENT", Int(launch.state)}, {"TIMER_STOP", Int(1)}});
    Clicker& c = game.clicker;
    // The refused taps and the paid one share a game, so a refusal must also leave the chain ready
    // to launch. For state 0 the balances are a hair under 5000 with 200 RP, then 5000 with a hair
    // under 200 RP.
    for (const auto& [cash, rp] :
         {std::pair{Short(launch.cash), launch.rp}, std::pair{launch.cash, Short(launch.rp)}}) {
      c.CASH = cash;
      c.RP = rp;
      game.Tap("EVENT_OK", game.event);
      EXPECT_EQ(game.event.EVENT, launch.state);
    }
    c.CASH = launch.cash;
    c.RP = launch.rp;
    game.Tap("EVENT_OK", game.event);
    EXPECT_EQ(game.event.EVENT, launch.state + 1);
    EXPECT_EQ(c.CASH, 0);
    EXPECT_EQ(c.RP, 0);
  }
}

// Results sit two states after their launches, from 2 to 38. Collecting one moves the chain on by
// one and pays into the rates or the RP balance; state 10 pays nothing and must still move on.
TEST(RulesTest, EachResultOfTheChainPaysWhatItSays) {
  struct Result {
    std::int32_t state;
    float cash_sec, rp_sec, rp;
  };
  constexpr Result kResults[] = {
      {2, 25, 0, 0},     {6, 50, 0, 0},    {10, 0, 0, 0},   {14, 0, 25, 0},   {18, 0, 0, 1000},
      {22, 100, 100, 0}, {26, 0, 0, 2000}, {30, 0, 200, 0}, {34, 0, 0, 3000}, {38, 600, 600, 0},
  };
  for (const Result& result : kResults) {
    SCOPED_TRACE(result.state);
    Game game({{"EVENT", Int(result.state)}, {"TIMER_STOP", Int(1)}});
    Clicker& c = game.clicker;
    c.CASH = 0;
    c.RP = 0;
    c.CASH_SEC = 0;
    c.RP_SEC = 0;
    game.Tap("EVENT_OK", game.event);
    EXPECT_EQ(game.event.EVENT, result.state + 1);
    EXPECT_EQ(c.CASH_SEC, result.cash_sec);
    EXPECT_EQ(c.RP_SEC, result.rp_sec);
    EXPECT_EQ(c.RP, result.rp);
    EXPECT_EQ(c.CASH, 0);
  }
}

// The odd states pass by themselves: one frame moves the chain on and puts the next offer in the
// queue. From state 1, the frame leads to state 2 with EVENT_0_2_TRUE due 5 s later.
TEST(RulesTest, EachStepOfTheChainBringsItsOfferAfterItsDelay) {
  struct Step {
    std::int32_t from;
    const char* offer;
    double delay;
  };
  // A run that has ended brings its result after 5 s; a collected result the next launch after
  // 60 s (after 23 only once the Mars station is unlocked).
  constexpr Step kSteps[] = {
      {1, "EVENT_0_2_TRUE", 5},   {3, "EVENT_1_1_TRUE", 60},  {5, "EVENT_1_2_TRUE", 5},
      {7, "EVENT_1_3_TRUE", 60},  {9, "EVENT_1_4_TRUE", 5},   {11, "EVENT_2_1_TRUE", 60},
      {13, "EVENT_2_2_TRUE", 5},  {15, "EVENT_2_3_TRUE", 60}, {17, "EVENT_2_4_TRUE", 5},
      {19, "EVENT_3_1_TRUE", 60}, {21, "EVENT_3_2_TRUE", 5},  {23, "EVENT_4_1_TRUE", 60},
      {25, "EVENT_4_2_TRUE", 5},  {27, "EVENT_4_3_TRUE", 60}, {29, "EVENT_4_4_TRUE", 5},
      {31, "EVENT_5_1_TRUE", 60}, {33, "EVENT_5_2_TRUE", 5},  {35, "EVENT_5_3_TRUE", 60},
      {37, "EVENT_5_4_TRUE", 5},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.from);
    // The Mars station's unlock is stored for all the steps, though only the one from 23 depends
    // on it, so that a single set-up serves the whole table.
    Game game({{"EVENT", Int(step.from)}, {"TIMER_STOP", Int(1)}, {"MARS_STATION_LOCKED", Int(1)}});
    game.rig->Frame();
    EXPECT_EQ(game.event.EVENT, step.from + 1);
    const double now = game.rig->engine().time();
    // Comparing the whole list also catches a second call left waiting. The due time is counted
    // from the engine's time at the frame that made the step.
    EXPECT_EQ(game.EventCalls(),
              (std::vector<std::pair<std::string, double>>{{step.offer, now + step.delay}}));
  }
}

TEST(RulesTest, TheRevenueLabelsReadAsTheRulesWriteThem) {
  struct Label {
    const char* name;
    const char* english;
    const char* russian;
  };
  constexpr Label kLabels[] = {
      {"SCP_173_REVENUE_TEXT", "+25 $/Sec", "+25 $/Сек"},
      {"RAID_REVENUE_TEXT", "+50 $/Sec", "+50 $/Сек"},
      {"UFO_CRASH_REVENUE_TEXT", "+25 RP/Sec", "+25 RP/Сек"},
      {"SCP_096_REVENUE_TEXT", "+100 $/Sec\n+100 RP/Sec", "+100 $/Сек\n+100 RP/Сек"},
      {"LANDING_ON_MARS_REVENUE_TEXT", "+200 RP/Sec", "+200 RP/Сек"},
      {"DINO_PLANET_REVENUE_TEXT", "+600 $/Sec\n+600 RP/Sec", "+600 $/Сек\n+600 RP/Сек"},
      {"SCP_666_REVENUE_TEXT", "+2000 RP/Sec", "+2000 RP/Сек"},
  };
  Game game;
  for (std::int32_t language : {1, 2}) {
    SCOPED_TRACE(language);
    // The field is set directly, without the language's own operation, and the frame after it
    // rewrites the labels. Both languages run on one game, so the second pass also shows that the
    // first one's texts are replaced.
    game.language.LANGUAGE = language;
    game.rig->Frame();
    for (const Label& label : kLabels) {
      EXPECT_EQ(game.rig->Object(label.name).label()->text(),
                language == 1 ? label.english : label.russian)
          << label.name;
    }
  }
}

}  // namespace
}  // namespace outpost
