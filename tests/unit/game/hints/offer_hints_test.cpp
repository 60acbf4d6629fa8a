// What the offers' own texts say on the test rig: each offer's cost, reward and, for a launch,
// how long its run will last, in each language and decimal mark; and which event's name the
// progress bar carries.
#include "game/hints/offer_hints.h"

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

// The texts keep amounts and durations on one line with no-break spaces; written plain here.
std::string Plain(std::string text) {
  for (std::size_t at; (at = text.find("\u00a0")) != std::string::npos;) text.replace(at, 2, " ");
  return text;
}

class OfferHintsTest : public ::testing::Test {
 protected:
  void Start(std::int32_t language = Language::kEnglish, char decimal = '.') {
    // A new game as the scene starts it: the timer stopped on its normal reset values.
    event_.TIMER_STOP = 1;
    event_.TIMER_MIN = 29;
    event_.TIMER_SEC = 59;
    event_.TIMER_EVENT = 1800;
    rig_ = std::make_unique<testing::Rig>(
        std::initializer_list<Component*>{&clicker_, &shop_, &event_, &language_, &hints_},
        engine::StoreContent{}, engine::LocaleInfo{"en", decimal});
    rig_->Start();
    language_.LANGUAGE = language;
    rig_->Frame();
  }
  std::string Terms(const std::string& offer) {
    return Plain(std::string(rig_->Object(offer + "_TERMS_TEXT").label()->text()));
  }
  bool Shown(const std::string& name) { return rig_->Object(name).active(); }

  Clicker clicker_;
  Shop shop_;
  Event event_;
  Language language_;
  OfferHints hints_;
  std::unique_ptr<testing::Rig> rig_;
};

TEST_F(OfferHintsTest, EveryOfferSaysWhatItCostsAndGivesFromTheChain) {
  struct Case {
    std::int32_t language;
    char decimal;
    const char* offer;
    const char* terms;
  };
  const Case cases[] = {
      {Language::kEnglish, '.', "EVENT_0_1", "Cost: 5000 $, 200 RP\nReward: +25 $/Sec · 30 min"},
      {Language::kEnglish, '.', "EVENT_0_2", "Reward: +25 $/Sec"},
      {Language::kEnglish, '.', "EVENT_1_3", "Cost: 10.0K $, 800 RP\nReward: none · 30 min"},
      {Language::kEnglish, '.', "EVENT_1_4", "Reward: none"},
      {Language::kEnglish, '.', "EVENT_2_4", "Reward: +1000 RP"},
      {Language::kEnglish, '.', "EVENT_3_2", "Reward: +100 $/Sec, +100 RP/Sec"},
      {Language::kRussian, ',', "EVENT_4_1",
       "Стоимость: 2,7M $, 150,0K RP\nНаграда: +2000 RP · 30 мин"},
      {Language::kRussian, ',', "EVENT_5_4", "Награда: +600 $/Сек, +600 RP/Сек"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offer);
    Start(c.language, c.decimal);
    EXPECT_EQ(Terms(c.offer), c.terms);
  }
}

TEST_F(OfferHintsTest, ALaunchSaysHowLongTheRunWillLastAsTheTimerNowStands) {
  struct Case {
    const char* what;
    std::int32_t stop, fast, minutes;
    float seconds;
    const char* reward_line;
  };
  const Case cases[] = {
      {"stopped on the normal reset", 1, 0, 29, 59, "Reward: +25 $/Sec · 30 min"},
      {"a video took 10 minutes off while stopped", 1, 0, 19, 59, "Reward: +25 $/Sec · 20 min"},
      {"the fast timer", 1, 1, 0, 59, "Reward: +25 $/Sec · 59 s"},
      // The timer's own step reloads a stopped timer pushed below zero before we read it.
      {"pushed below zero while stopped", 1, 0, -1, 59, "Reward: +25 $/Sec · 30 min"},
      // During a run the next one starts from what its end loads.
      {"a normal run going", 0, 0, 3, 12, "Reward: +25 $/Sec · 30 min"},
      {"a fast run going", 0, 1, 0, 30, "Reward: +25 $/Sec · 59 s"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    event_.TIMER_STOP = c.stop;
    event_.TIMER_EVENT_FAST = c.fast;
    event_.TIMER_MIN = c.minutes;
    event_.TIMER_SEC = c.seconds;
    rig_->engine().Frame(0);  // a frame that lets no time pass, so the timer stays put
    const std::string terms = Terms("EVENT_0_1");
    EXPECT_EQ(terms.substr(terms.find('\n') + 1), c.reward_line);
  }
  language_.RUSSIAN();
  event_.TIMER_STOP = 1;
  event_.TIMER_EVENT_FAST = 1;
  event_.TIMER_MIN = 0;
  event_.TIMER_SEC = 59;
  rig_->engine().Frame(0);
  EXPECT_EQ(Terms("EVENT_1_1"), "Стоимость: 7500 $, 500 RP\nНаграда: +50 $/Сек · 59 сек");
}

TEST_F(OfferHintsTest, TheBarNamesTheEventThatRunsInThePlayersLanguage) {
  Start();
  struct Case {
    std::int32_t state;
    int event;
  };
  const Case cases[] = {{1, 0}, {5, 1}, {9, 1}, {13, 2}, {21, 3}, {29, 4}, {37, 5}, {39, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    event_.EVENT = c.state;
    event_.TIMER_STOP = c.state == 39 ? 1 : 0;  // the run of that state is going
    rig_->engine().Frame(0);
    for (int e = 0; e < 6; ++e) {
      EXPECT_EQ(Shown("RUN_NAME_EN_" + std::to_string(e)), e == c.event);
      EXPECT_FALSE(Shown("RUN_NAME_RU_" + std::to_string(e)));
    }
  }
  language_.RUSSIAN();
  rig_->engine().Frame(0);
  EXPECT_TRUE(Shown("RUN_NAME_RU_5"));
  EXPECT_FALSE(Shown("RUN_NAME_EN_5"));
}

}  // namespace
}  // namespace outpost
