// Ads and boosts on the test rig, over the real engine and its simulated ad network: the
// interstitial cycle, the reward of each offer, the pause notice, and the two boosts with what
// they store and show.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/economy/clicker.h"
#include "game/events/event.h"
#include "game/monetisation/ads.h"
#include "game/monetisation/boost.h"
#include "game/shell/language.h"
#include "game/shop/shop.h"
#include "tests/support/rig.h"
#include "tests/support/values.h"

namespace outpost {
namespace {

using testing::Float;
using testing::Int;

using engine::AdNotification;
using engine::StoredValue;

// Four frames make a second, so the frame counts below read as 4 * seconds.
constexpr double kDt = 0.25;  // exact in binary, so the record's times compare exactly
constexpr std::int32_t kLowestMinute = std::numeric_limits<std::int32_t>::min();

// The components are declared before the rig and so outlive it. A test that calls Start again gets
// a new rig, but the components keep the fields of the previous run, so whatever matters must be
// set again.
class MonetisationTest : public ::testing::Test {
 protected:
  // Offer 1 is the timer offer, the one a video falls back to once the bonus has been paid.
  MonetisationTest() {
    language.LANGUAGE = Language::kEnglish;
    clicker.ADS_NUMBER = 1;
    // A stopped timer at its normal reset values, as a new game starts.
    event.TIMER_STOP = 1;
    event.TIMER_MIN = 29;
    event.TIMER_SEC = 59;
    event.TIMER_EVENT = 1800;
    ads.app_key = "0123456ab";
  }

  // The network's settings go into the options kept by the fixture, so they are in place before
  // the engine starts.
  void Start(engine::AdSettings network = {}) {
    options_.ads = network;
    rig = std::make_unique<testing::Rig>(
        std::initializer_list<Component*>{&clicker, &shop, &event, &language, &ads, &boost});
    rig->Start(options_);
  }
  void Frames(int count) { rig->Frames(count, kDt); }
  // Delivers the end of a video without playing one. The handler has run by the time this returns,
  // so tests check the reward without a further frame.
  void EndVideo() { rig->engine().Deliver(AdNotification::kRewardedVideoEnded); }

  /// The record of calls, as "TIME call", leaving out the handlers the frame steps add.
  std::vector<std::string> AdCalls() const {
    std::vector<std::string> out;
    for (const engine::AdCall& c : rig->engine().ads().calls()) {
      if (c.call.starts_with("add-handler")) continue;
      // Six characters of the time are kept: 3 s prints as "3.0000" and 300 s as "300.00".
      out.push_back(std::to_string(c.time).substr(0, 6) + " " + c.call);
    }
    return out;
  }

  Clicker clicker;
  Shop shop;
  Event event;
  Language language;
  ADS ads;
  Boost boost;
  std::unique_ptr<testing::Rig> rig;

 private:
  engine::EngineOptions options_;
};

TEST_F(MonetisationTest, InterstitialsLoadAt3sShowEvery300sAndReloadOnEachOpening) {
  Start({.interstitial_load = 2, .interstitial_length = 5});
  EXPECT_EQ(AdCalls(),
            (std::vector<std::string>{
                "0.0000 initialise 0123456ab rewardedvideo,interstitial,offerwall,banner",
                "0.0000 load-banner standard top"}));
  EXPECT_TRUE(rig->engine().ads().overlay().banner);
  // Eleven frames reach 2.75 s, one short of the first load; the twelfth lands on 3 s exactly.
  Frames(11);
  EXPECT_EQ(AdCalls().size(), 2u);
  Frames(1);
  EXPECT_EQ(AdCalls().back(), "3.0000 load-interstitial");
  // From 3 s, 1187 frames lead to 299.75 s, the last frame before the ad is due.
  Frames(4 * 297 - 1);
  EXPECT_EQ(AdCalls().size(), 3u);  // nothing shows before 300 s

  Frames(1);
  EXPECT_EQ(AdCalls(),
            (std::vector<std::string>{
                "0.0000 initialise 0123456ab rewardedvideo,interstitial,offerwall,banner",
                "0.0000 load-banner standard top", "3.0000 load-interstitial",
                "300.00 show-interstitial opened", "300.00 pause true"}));
  // The game stands still behind the ad; the platform's clock runs on.
  Frames(20);
  EXPECT_EQ(rig->engine().time(), 300);
  EXPECT_FALSE(rig->engine().paused());
  EXPECT_EQ(AdCalls().back(), "300.00 pause false");
  // The reload is recorded at the first frame the game runs again, not while the ad is up.
  Frames(1);
  EXPECT_EQ(AdCalls().back(), "300.25 load-interstitial");

  // 1199 frames from 300.25 s reach 600 s. The 300 s are game time: the 5 s spent behind the ad do
  // not count towards the next one.
  Frames(4 * 300 - 1);
  EXPECT_EQ(AdCalls().back(), "600.00 pause true");
  EXPECT_EQ(AdCalls()[AdCalls().size() - 2], "600.00 show-interstitial opened");
}

// One video's starting state and the state expected after it. The minutes and the seconds total
// are separate fields, and a cut must change both.
struct RewardCase {
  const char* name;
  std::int32_t offer;
  std::int32_t timer_stop, timer_min;
  float timer_event;
  bool available;
  // After the video:
  std::int32_t want_min;
  // In seconds, so ten minutes are 600: 1530 becomes 930.
  float want_event;
  // The availability the network reported, as text; empty when the handler left it alone.
  const char* want_status;
};

// Nothing stops the cut at zero: 5 minutes become -5 and 330 s become -270. Only the lowest 32-bit
// value does, because taking 10 from three above it would overflow. An unavailable video still
// pays when its end is delivered; availability only shows in the status.
TEST_F(MonetisationTest, AVideoOfTheTimerOfferCutsTenMinutesWhateverTheTimerIsDoing) {
  const RewardCase cases[] = {
      {"a run with 25:30 shown", 1, 0, 25, 1530, true, 15, 930, "True"},
      {"a run with 5 minutes left goes negative", 1, 0, 5, 330, true, -5, -270, "True"},
      {"a stopped timer", 1, 1, 29, 1800, false, 19, 1200, "False"},
      {"minutes already far below zero stop at the lowest", 1, 1, kLowestMinute + 3, 0, true,
       kLowestMinute, -600, "True"},
      {"no offer up", 3, 0, 25, 1530, true, 25, 1530, ""},
  };
  for (const RewardCase& c : cases) {
    SCOPED_TRACE(c.name);
    clicker.ADS_NUMBER = c.offer;
    // The component outlives each case's rig, so a "True" from the case before would hide whether
    // the case with no offer really leaves the status untouched.
    ads.REWARDED_STATUS.clear();
    Start({.rewarded_available = c.available});
    Frames(1);
    // Set after the frame, so that neither the start nor a timer step changes these values before
    // the video ends.
    event.TIMER_STOP = c.timer_stop;
    event.TIMER_MIN = c.timer_min;
    event.TIMER_SEC = 30;
    event.TIMER_EVENT = c.timer_event;
    // An arbitrary balance, there to show that the timer offer pays no cash.
    clicker.CASH = 7;
    EndVideo();
    EXPECT_EQ(event.TIMER_MIN, c.want_min);
    EXPECT_EQ(event.TIMER_EVENT, c.want_event);
    EXPECT_EQ(event.TIMER_SEC, 30);
    EXPECT_EQ(clicker.ADS_NUMBER, c.offer);
    EXPECT_EQ(clicker.CASH, 7);
    EXPECT_EQ(ads.REWARDED_STATUS, c.want_status);
  }
}

// The bonus is worked out from the rates noted at the last frame step: 10 $ a second gives 5400 $,
// and 3 RP a second gives 720 RP. Paying it sets the offer back to 1, so the second video cuts the
// timer from 29 to 19 and leaves the cash as it was.
TEST_F(MonetisationTest, AVideoOfTheBonusOfferPaysTheLastFrameStepsBonusOnceThenCutsTheTimer) {
  clicker.CASH_SEC = 10;
  clicker.RP_SEC = 3;
  Start();
  Frames(1);
  clicker.CASH_SEC = 1000;  // seen by the next frame step only
  clicker.CASH = 100;
  clicker.ADS_NUMBER = 2;
  EndVideo();
  EXPECT_EQ(clicker.CASH, 100 + 5400);
  EXPECT_EQ(clicker.RP, 720);
  EXPECT_EQ(clicker.ADS_NUMBER, 1);
  // The bonus replaces the cut: the first video must not touch the timer.
  EXPECT_EQ(event.TIMER_MIN, 29);
  EXPECT_EQ(ads.REWARDED_STATUS, "True");
  EndVideo();
  EXPECT_EQ(clicker.CASH, 100 + 5400);
  EXPECT_EQ(event.TIMER_MIN, 19);
}

TEST_F(MonetisationTest, EachNotificationRunsItsHandlerOnceHoweverManyFramesAddedIt) {
  Start();
  // By now 800 frame steps have run, each able to add the handlers again. If they piled up, one
  // video would cut the timer many times over rather than by ten minutes.
  Frames(4 * 200);  // before the bonus offer comes up at 240 s
  EndVideo();
  EndVideo();
  EndVideo();
  EXPECT_EQ(event.TIMER_MIN, 29 - 30);
  EXPECT_EQ(event.TIMER_EVENT, 1800 - 3 * 600);
  const auto loads = [&] {
    int n = 0;
    for (const std::string& call : AdCalls()) n += call.ends_with("load-interstitial");
    return n;
  };
  // The one load is the usual one at 3 s. It is the baseline for the count below, where two
  // openings must add exactly two.
  ASSERT_EQ(loads(), 1);
  rig->engine().Deliver(AdNotification::kInterstitialOpened);
  rig->engine().Deliver(AdNotification::kInterstitialOpened);
  EXPECT_EQ(loads(), 3);
}

TEST_F(MonetisationTest, PausingAndResumingTheAppReachTheNetworkAsTrueThenFalse) {
  Start();
  Frames(1);
  rig->engine().SetPaused(true);
  EXPECT_TRUE(rig->engine().ads().paused());
  rig->engine().SetPaused(false);
  const std::vector<std::string> calls = AdCalls();
  // Only the last two calls matter here. Start alone has already recorded two, so stepping back
  // from the end stays within the list.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"0.2500 pause true", "0.2500 pause false"}));
  EXPECT_FALSE(rig->engine().ads().paused());
}

// Doubling zero leaves zero, yet the use still raises the level and is committed to the store
// without waiting for a frame.
TEST_F(MonetisationTest, TheFinancialManagerCountsEvenWithNothingToDouble) {
  Start();
  boost.FINANCIAL_MANAGER();
  EXPECT_EQ(clicker.CASH, 0);
  EXPECT_EQ(clicker.RP, 0);
  EXPECT_EQ(boost.FINANCIAL_MANAGER_LVL, 1);
  EXPECT_EQ(rig->store().committed().at("FINANCIAL_MANAGER_LVL"), Int(1));

  // The count stops at the top rather than wrapping round.
  boost.FINANCIAL_MANAGER_LVL = std::numeric_limits<std::int32_t>::max();
  boost.FINANCIAL_MANAGER();
  EXPECT_EQ(boost.FINANCIAL_MANAGER_LVL, std::numeric_limits<std::int32_t>::max());
}

// Each use doubles both balances, so three give 3 * 8 = 24 $ and 5 * 8 = 40 RP.
TEST_F(MonetisationTest, ThreeFinancialManagersMultiplyByEightAndAreStoredAtOnce) {
  clicker.CASH = 3;
  clicker.RP = 5;
  Start();
  boost.FINANCIAL_MANAGER();
  boost.FINANCIAL_MANAGER();
  boost.FINANCIAL_MANAGER();
  EXPECT_EQ(clicker.CASH, 24);
  EXPECT_EQ(clicker.RP, 40);
  const auto& stored = rig->store().committed();
  EXPECT_EQ(stored.at("CASH"), Float(24));
  EXPECT_EQ(stored.at("RP"), Float(40));
  EXPECT_EQ(stored.at("FINANCIAL_MANAGER_LVL"), Int(3));
  // The level's text is written by the frame step, so it needs a frame that the stored values did
  // not.
  Frames(1);
  EXPECT_EQ(rig->Object("FINANCIAL_MANAGER_LVL_TEXT").label()->text(), "3");
  EXPECT_EQ(boost.FINANCIAL_MANAGER_LVL_STRING, "3");

  // A kill straight after: the scene's values again, then what the store holds.
  boost.FINANCIAL_MANAGER_LVL = 0;
  clicker.CASH = 0;
  rig->Restart(engine::EngineOptions{});
  EXPECT_EQ(boost.FINANCIAL_MANAGER_LVL, 3);
  EXPECT_EQ(clicker.CASH, 24);
}

TEST_F(MonetisationTest, TheFastTimerLeavesTheSecondsRunningOrNotAndStoresItsThreeKeys) {
  for (std::int32_t stop : {0, 1}) {
    SCOPED_TRACE(stop == 0 ? "during a run with 12:30 left" : "with no run");
    // The fast mode of the first pass would otherwise carry over and leave the second with nothing
    // to switch.
    event.TIMER_EVENT_FAST = 0;
    Start();
    event.TIMER_STOP = stop;
    event.TIMER_MIN = 12;
    event.TIMER_SEC = 30;
    event.TIMER_EVENT = 750;
    boost.FAST_TIMER();
    // The button goes off only at the next frame, so a second tap can still arrive; it must leave
    // the same result as one.
    boost.FAST_TIMER();  // a second tap in the same frame
    EXPECT_EQ(event.TIMER_MIN, 0);
    // Only the minutes and the total are replaced. The seconds stay at 30 while TIMER_EVENT
    // becomes 60.
    EXPECT_EQ(event.TIMER_SEC, 30);
    EXPECT_EQ(event.TIMER_EVENT, 60);
    EXPECT_EQ(event.TIMER_EVENT_FAST, 1);
    EXPECT_EQ(event.TIMER_STOP, stop);
    const auto& stored = rig->store().committed();
    EXPECT_EQ(stored.at("TIMER_MIN"), Int(0));
    EXPECT_EQ(stored.at("TIMER_EVENT"), Float(60));
    EXPECT_EQ(stored.at("TIMER_EVENT_FAST"), Int(1));
  }
}

TEST_F(MonetisationTest, FastModeSwitchesTheButtonOffAndTheIndicatorGreenFromTheNextFrameOn) {
  Start();
  engine::Node& button = rig->Object("FAST_TIMER_PANEL");
  engine::Node& indicator = rig->Object("FAST_TIMER_INDICATOR");
  // A colour unlike the done colour, so that two frames in normal mode can be seen to leave the
  // indicator alone.
  const Rgba scene_colour{90, 96, 124, 255};
  indicator.image()->SetColor(scene_colour);
  Frames(2);
  EXPECT_EQ(rig->Object("FINANCIAL_MANAGER_LVL_TEXT").label()->text(), "0");
  EXPECT_TRUE(button.button()->interactable());
  EXPECT_EQ(indicator.image()->color(), scene_colour);

  boost.FAST_TIMER();
  EXPECT_TRUE(button.button()->interactable());
  Frames(1);
  EXPECT_FALSE(button.button()->interactable());
  EXPECT_EQ(indicator.image()->color(), kDoneColor);

  // Also after a restart, from the mode that the event timer restores.
  event.TIMER_EVENT_FAST = 0;
  // The button and the indicator are put back by hand, so that being off and green after the
  // restart can only come from the frame step.
  button.button()->SetInteractable(true);
  indicator.image()->SetColor(scene_colour);
  rig->Restart(engine::EngineOptions{});
  // Checked before any frame: the mode is back from the store as soon as the restart is over.
  EXPECT_EQ(event.TIMER_EVENT_FAST, 1);
  Frames(1);
  EXPECT_FALSE(button.button()->interactable());
  EXPECT_EQ(indicator.image()->color(), kDoneColor);
}

}  // namespace
}  // namespace outpost
