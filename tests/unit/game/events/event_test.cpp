// The event chain's rules that a scenario reaches only slowly or not at all: start-up in any
// state, a damaged state number, the trophy look after a restart, and the timer's long runs and
// outside changes, on the test rig.
#include "game/events/event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/economy/clicker.h"
#include "game/shell/language.h"
#include "game/shop/shop.h"
#include "tests/support/rig.h"
#include "tests/support/values.h"

namespace outpost {
namespace {

using testing::Float;
using testing::Int;

using engine::StoredValue;

constexpr double kDt = 1.0 / 60.0;

constexpr const char* kTrophyObjects[] = {
    "TROPHY_0_1",
    "TROPHY_0_2",
    "TROPHY_0_LOCKED",
    "TROPHY_1_1",
    "TROPHY_1_2",
    "TROPHY_1_LOCKED",
    "TROPHY_1_LOCKED_PANEL",
    "TROPHY_2_1",
    "TROPHY_2_2",
    "TROPHY_2_LOCKED",
    "TROPHY_2_LOCKED_PANEL",
    "TROPHY_3",
    "TROPHY_3_LOCKED",
    "TROPHY_3_LOCKED_PANEL",
    "TROPHY_4_1",
    "TROPHY_4_2",
    "TROPHY_4_LOCKED",
    "TROPHY_4_LOCKED_PANEL",
    "TROPHY_5_1",
    "TROPHY_5_2",
    "TROPHY_5_LOCKED",
    "TROPHY_5_LOCKED_PANEL",
};
constexpr const char* kRevenueLabels[] = {
    "SCP_173_REVENUE_TEXT",         "RAID_REVENUE_TEXT",
    "UFO_CRASH_REVENUE_TEXT",       "SCP_096_REVENUE_TEXT",
    "LANDING_ON_MARS_REVENUE_TEXT", "DINO_PLANET_REVENUE_TEXT",
    "SCP_666_REVENUE_TEXT",
};
constexpr Rgba kLabelStart{150, 165, 200, 255};

// The four components the chain works with, on a rig with the game scene's starting look: the
// timer stopped on its normal reset values, offers and trophies hidden, locks shown.
struct ChainRig {
  Clicker clicker;
  Shop shop;
  Event event;
  Language language;
  testing::Rig rig;

  explicit ChainRig(engine::StoreContent stored = {})
      : rig({&clicker, &shop, &event, &language}, std::move(stored)) {
    clicker.CASH_CLICK = 1;
    event.TIMER_MIN = 29;
    event.TIMER_SEC = 59;
    event.TIMER_EVENT = 1800;
    event.TIMER_STOP = 1;
    for (UiObject* offer : event.OFFERS) offer->SetActive(false);
    for (const char* name : kTrophyObjects) {
      rig.Object(name).SetActive(std::string_view(name).find("LOCKED") != std::string_view::npos);
    }
    for (const char* name : kRevenueLabels) rig.Object(name).label()->SetColor(kLabelStart);
    for (const char* name :
         {"OK_BUTTON_2", "EVENT_BUTTON_2", "PROGRESSBAR_PANEL", "ADS_BUTTON_0"}) {
      rig.Object(name).SetActive(false);
    }
    rig.Start();
  }

  std::string Text() const { return event.TIMER_STRING; }
  float Fill() { return rig.Object("PROGRESSBAR").image()->fill(); }
  bool Active(const char* name) { return rig.Object(name).active(); }

  void Launch() {
    clicker.CASH = 1e9f;
    clicker.RP = 1e9f;
    event.EVENT_OK();
  }
  /// Frames until `done` holds, at most `limit`; returns how many ran.
  template <class Done>
  int FramesUntil(Done done, int limit = 200000) {
    int frames = 0;
    while (!done() && frames < limit) {
      rig.Frame(kDt);
      ++frames;
    }
    return frames;
  }
  std::vector<std::pair<std::string, double>> EventCalls() {
    std::vector<std::pair<std::string, double>> calls;
    for (const auto& call : rig.engine().timed_calls().Pending()) {
      if (call.target == &event) calls.emplace_back(std::string(call.operation), call.due);
    }
    return calls;
  }
};

TEST(EventTest, ALaunchNeedsBothBalancesAtLeastAtTheCostAndPaysOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float cash, rp;
    bool launches;
  };
  const Case cases[] = {
      {5000, 200, true}, {4999, 200, false}, {5000, 199, false},
      {nan, 200, false}, {5000, nan, false}, {12000, 900, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.cash) + " $, " + ::testing::PrintToString(c.rp) +
                 " RP");
    ChainRig game;
    game.clicker.CASH = c.cash;
    game.clicker.RP = c.rp;
    game.event.EVENT_OK();
    game.event.EVENT_OK();
    const auto& stored = game.rig.store().committed();
    if (c.launches) {
      EXPECT_EQ(game.event.EVENT, 1);
      EXPECT_EQ(game.event.TIMER_STOP, 0);
      EXPECT_EQ(game.clicker.CASH, c.cash - 5000);
      EXPECT_EQ(game.clicker.RP, c.rp - 200);
      EXPECT_EQ(stored.at("EVENT"), Int(1));
      EXPECT_EQ(stored.at("TIMER_STOP"), Int(0));
      EXPECT_EQ(stored.at("CASH"), Float(c.cash - 5000));
      EXPECT_EQ(stored.at("RP"), Float(c.rp - 200));
    } else {
      EXPECT_EQ(game.event.EVENT, 0);
      EXPECT_EQ(game.event.TIMER_STOP, 1);
      EXPECT_EQ(stored.count("EVENT"), 0u);
      EXPECT_EQ(stored.count("CASH"), 0u);
    }
  }
}

// Odd states and numbers outside the chain (a damaged save) answer nothing, tap or frame.
TEST(EventTest, OnlyEvenStatesOfTheChainAnswerATap) {
  for (std::int32_t state : {1, 3, 23, 39, 40, -1, std::numeric_limits<std::int32_t>::max(),
                             std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(state);
    ChainRig game;
    game.event.EVENT = state;
    game.event.TIMER_STOP = 0;
    game.Launch();
    EXPECT_EQ(game.event.EVENT, state);
    EXPECT_EQ(game.clicker.CASH, 1e9f);
    EXPECT_EQ(game.clicker.CASH_SEC, 0);
  }
  for (std::int32_t state : {40, -1, std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(state);
    ChainRig game({{"EVENT", Int(state)}});
    game.rig.Frames(3);
    EXPECT_EQ(game.event.EVENT, state);
    EXPECT_TRUE(game.EventCalls().empty());
  }
}

TEST(EventTest, StartUpResumesTheChainWhereTheStoreLeftIt) {
  struct Case {
    std::int32_t stored;  // -1: a new game, no key
    std::int32_t after_first_frame;
    const char* offer;  // the one call of the chain pending after the first frame
    double due;
  };
  const Case cases[] = {
      {-1, 0, "EVENT_0_1_TRUE", 5},
      {4, 4, "EVENT_1_1_TRUE", kDt + 60},
      {6, 6, "EVENT_1_2_TRUE", kDt + 5},
      {7, 8, "EVENT_1_3_TRUE", kDt + 60},
      {23, 23, nullptr, 0},
      {39, 39, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    engine::StoreContent stored;
    if (c.stored >= 0) stored = {{"EVENT", Int(c.stored)}, {"TIMER_STOP", Int(1)}};
    ChainRig game(stored);
    game.rig.Frame(kDt);
    EXPECT_EQ(game.event.EVENT, c.after_first_frame);
    const auto calls = game.EventCalls();
    if (c.offer == nullptr) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].first, c.offer);
      EXPECT_NEAR(calls[0].second, c.due, 1e-9);
    }
    if (c.after_first_frame != c.stored && c.stored >= 0) {
      EXPECT_EQ(game.rig.store().committed().at("EVENT"), Int(c.after_first_frame));
    }
  }
}

TEST(EventTest, StartUpRestoresTheTimerKeysThatAreThere) {
  ChainRig game({{"TIMER_EVENT_FAST", Int(1)},
                 {"TIMER_MIN", Int(0)},
                 {"TIMER_STOP", Int(0)},
                 {"EVENT", Int(5)}});
  EXPECT_EQ(game.event.TIMER_EVENT_FAST, 1);
  EXPECT_EQ(game.event.TIMER_MIN, 0);
  EXPECT_EQ(game.event.TIMER_SEC, 59);
  EXPECT_EQ(game.event.TIMER_EVENT, 1800);
  EXPECT_EQ(game.event.TIMER_STOP, 0);
  EXPECT_EQ(game.event.EVENT, 5);
}

// After a restart the trophy panel is right from the first frame; what no rule has reached yet
// keeps the scene's look.
TEST(EventTest, TheTrophyPanelFollowsTheStateFromTheFirstFrame) {
  struct Case {
    std::int32_t state;
    std::set<std::string> shown;
    std::set<std::string> done;
  };
  const Case cases[] = {
      {12,
       {"TROPHY_0_1", "TROPHY_0_2", "TROPHY_1_1", "TROPHY_1_2", "TROPHY_2_LOCKED",
        "TROPHY_2_LOCKED_PANEL", "TROPHY_3_LOCKED", "TROPHY_3_LOCKED_PANEL", "TROPHY_4_LOCKED",
        "TROPHY_4_LOCKED_PANEL", "TROPHY_5_LOCKED", "TROPHY_5_LOCKED_PANEL"},
       {"SCP_173_REVENUE_TEXT", "RAID_REVENUE_TEXT"}},
      {23,
       {"TROPHY_0_1", "TROPHY_0_2", "TROPHY_1_1", "TROPHY_1_2", "TROPHY_2_1", "TROPHY_2_2",
        "TROPHY_3", "TROPHY_4_LOCKED", "TROPHY_4_LOCKED_PANEL", "TROPHY_5_LOCKED",
        "TROPHY_5_LOCKED_PANEL"},
       {"SCP_173_REVENUE_TEXT", "RAID_REVENUE_TEXT", "UFO_CRASH_REVENUE_TEXT"}},
      {39,
       {"TROPHY_0_1", "TROPHY_0_2", "TROPHY_1_1", "TROPHY_1_2", "TROPHY_2_1", "TROPHY_2_2",
        "TROPHY_3", "TROPHY_4_1", "TROPHY_4_2", "TROPHY_4_LOCKED", "TROPHY_5_1", "TROPHY_5_2",
        "TROPHY_5_LOCKED"},
       {"SCP_173_REVENUE_TEXT", "RAID_REVENUE_TEXT", "UFO_CRASH_REVENUE_TEXT",
        "SCP_096_REVENUE_TEXT", "LANDING_ON_MARS_REVENUE_TEXT", "DINO_PLANET_REVENUE_TEXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ChainRig game({{"EVENT", Int(c.state)}, {"TIMER_STOP", Int(1)}});
    game.rig.Frame(kDt);
    for (const char* name : kTrophyObjects) {
      EXPECT_EQ(game.Active(name), c.shown.count(name) == 1) << name;
    }
    for (const char* name : kRevenueLabels) {
      const Rgba want = c.done.count(name) == 1 ? kDoneColor : kLabelStart;
      EXPECT_EQ(game.rig.Object(name).label()->color(), want) << name;
    }
  }
}

// While SCP-173 runs, its first trophy is locked again whatever showed it.
TEST(EventTest, TheFirstTrophyStaysLockedDuringItsRun) {
  ChainRig game;
  game.Launch();
  game.rig.Object("TROPHY_0_1").SetActive(true);
  game.rig.Object("TROPHY_0_LOCKED").SetActive(false);
  game.rig.Frame(kDt);
  EXPECT_FALSE(game.Active("TROPHY_0_1"));
  EXPECT_TRUE(game.Active("TROPHY_0_LOCKED"));
}

TEST(EventTimerTest, ANormalRunTakesThirtyShortMinutesAndEndsTheFrameAfterMinusOne) {
  ChainRig game;
  game.Launch();
  game.rig.Frame(kDt);
  EXPECT_EQ(game.Text(), "29:59");
  EXPECT_FLOAT_EQ(game.Fill(), (1800 - static_cast<float>(kDt)) / 1800);
  EXPECT_TRUE(game.Active("PROGRESSBAR_PANEL"));
  EXPECT_TRUE(game.Active("ADS_BUTTON_0"));
  EXPECT_FALSE(game.Active("ADS_BUTTON_1"));

  int frames = 1 + game.FramesUntil([&] { return game.Text() == "28:59"; });
  EXPECT_GE(frames * kDt, 59.0);
  EXPECT_LT(frames * kDt, 59.0 + 2 * kDt);

  frames += game.FramesUntil([&] { return game.Text() == "-1:59"; });
  EXPECT_EQ(game.event.TIMER_STOP, 0);
  EXPECT_EQ(game.event.EVENT, 1);
  game.rig.Frame(kDt);
  ++frames;
  // A minute lasts 59 s and at most a frame, so the bar clock, which started at 1800, is not
  // out: about 30 s are left on it (a little less, for the rounding of 106 000 float steps).
  EXPECT_GE(frames * kDt, 1770.0);
  EXPECT_LT(frames * kDt, 1771.0);
  EXPECT_EQ(game.Text(), "29:59");
  EXPECT_GT(game.Fill(), 25.0f / 1800);
  EXPECT_LT(game.Fill(), 31.0f / 1800);
  EXPECT_EQ(game.event.TIMER_STOP, 1);
  EXPECT_EQ(game.event.TIMER_MIN, 29);
  EXPECT_EQ(game.event.TIMER_SEC, 59);
  EXPECT_EQ(game.event.TIMER_EVENT, 1800);
  EXPECT_FALSE(game.Active("PROGRESSBAR_PANEL"));
  EXPECT_FALSE(game.Active("ADS_BUTTON_0"));
  EXPECT_TRUE(game.Active("ADS_BUTTON_1"));
  // The chain moved on in the same frame, and the store has both the step and the reset timer.
  EXPECT_EQ(game.event.EVENT, 2);
  EXPECT_TRUE(game.event.EVENT_BOOL);
  const auto& stored = game.rig.store().committed();
  EXPECT_EQ(stored.at("EVENT"), Int(2));
  EXPECT_EQ(stored.at("TIMER_STOP"), Int(1));
  EXPECT_EQ(stored.at("TIMER_MIN"), Int(29));
  EXPECT_EQ(stored.at("TIMER_SEC"), Float(59));
  EXPECT_EQ(stored.at("TIMER_EVENT"), Float(1800));
  game.rig.Frame(kDt);
  EXPECT_EQ(game.Fill(), 1.0f);
}

// What the ad reward's cut and the fast-timer boost do to a run in progress.
TEST(EventTimerTest, OutsideChangesDuringARun) {
  constexpr float kFrame = static_cast<float>(kDt);
  struct Case {
    const char* shown;
    void (*change)(Event&);
    const char* then;
    float (*fill)(float before);  // on the frame after the change
    double seconds_to_end;        // from the change
  };
  auto cut = [](Event& e) {
    e.TIMER_MIN = e.TIMER_MIN - 10;
    e.TIMER_EVENT = e.TIMER_EVENT - 600;
  };
  auto fast = [](Event& e) {
    e.TIMER_MIN = 0;
    e.TIMER_EVENT = 60;
    e.TIMER_EVENT_FAST = 1;
  };
  auto ten_minutes_less = [](float before) {
    return std::max(0.0f, before - (600 + kFrame) / 1800);
  };
  const Case cases[] = {
      {"25:30", cut, "15:30", ten_minutes_less, 15 * 59 + 30},
      // Fewer than ten minutes left: the minutes go below zero and the next frame ends the run,
      // with the bar, its clock below zero, shown empty.
      {"7:12", cut, "29:59", ten_minutes_less, 0},
      {"14:40", fast, "0:40", [](float) { return (60 - kFrame) / 60; }, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ChainRig game;
    game.Launch();
    game.FramesUntil([&] { return game.Text() == c.shown; });
    const float before = game.Fill();
    c.change(game.event);
    game.rig.Frame(kDt);
    EXPECT_EQ(game.Text(), c.then);
    EXPECT_NEAR(game.Fill(), c.fill(before), 1e-5);
    const int frames = 1 + game.FramesUntil([&] { return game.event.TIMER_STOP == 1; });
    EXPECT_NEAR(frames * kDt, c.seconds_to_end, 1.0);
    EXPECT_EQ(game.event.EVENT, 2);
  }
}

// The boost's values survive the end of the run: every later run is a short one.
TEST(EventTimerTest, AfterTheFastTimerActionEveryRunIsAboutAMinute) {
  ChainRig game;
  game.event.TIMER_MIN = 0;
  game.event.TIMER_EVENT = 60;
  game.event.TIMER_EVENT_FAST = 1;
  game.Launch();
  game.rig.Frame(kDt);
  EXPECT_EQ(game.Text(), "0:59");
  EXPECT_FLOAT_EQ(game.Fill(), (60 - static_cast<float>(kDt)) / 60);
  const int frames = 1 + game.FramesUntil([&] { return game.event.TIMER_STOP == 1; });
  EXPECT_NEAR(frames * kDt, 59.0, 2 * kDt);
  EXPECT_EQ(game.event.TIMER_MIN, 0);
  EXPECT_EQ(game.event.TIMER_SEC, 59);
  EXPECT_EQ(game.event.TIMER_EVENT, 60);
  EXPECT_EQ(game.rig.store().committed().at("TIMER_EVENT"), Float(60));
}

TEST(EventTimerTest, CutsWhileStoppedShortenTheNextRunUntilTheMinutesRunOut) {
  ChainRig game({{"EVENT", Int(4)}, {"TIMER_STOP", Int(1)}});
  game.rig.Frame(kDt);
  ASSERT_EQ(game.EventCalls().size(), 1u);
  auto cut = [&] {
    game.event.TIMER_MIN = game.event.TIMER_MIN - 10;
    game.event.TIMER_EVENT = game.event.TIMER_EVENT - 600;
    game.rig.Frame(kDt);
  };
  cut();
  EXPECT_EQ(game.Text(), "19:59");
  EXPECT_FLOAT_EQ(game.Fill(), 1200.0f / 1800);
  cut();
  EXPECT_EQ(game.Text(), "9:59");
  EXPECT_EQ(game.event.TIMER_STOP, 1);
  // The third cut leaves no minutes: the next frame loads the reset values and, the offer latch
  // cleared, the pending offer is asked for again.
  cut();
  EXPECT_EQ(game.Text(), "29:59");
  EXPECT_EQ(game.event.TIMER_MIN, 29);
  EXPECT_EQ(game.event.TIMER_EVENT, 1800);
  EXPECT_EQ(game.event.EVENT, 4);
  const auto calls = game.EventCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].first, "EVENT_1_1_TRUE");
}

TEST(EventTimerTest, ARunStartsFromWhatACutWhileStoppedLeft) {
  ChainRig game;
  game.event.TIMER_MIN = 19;
  game.event.TIMER_EVENT = 1200;
  game.Launch();
  game.rig.Frame(kDt);
  EXPECT_EQ(game.Text(), "19:59");
  EXPECT_FLOAT_EQ(game.Fill(), (1200 - static_cast<float>(kDt)) / 1800);
  const int frames = 1 + game.FramesUntil([&] { return game.event.TIMER_STOP == 1; });
  EXPECT_NEAR(frames * kDt, 20 * 59.0, 1.0);
}

}  // namespace
}  // namespace outpost
