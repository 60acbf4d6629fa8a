// The launch offer's "what is missing" cover on the test rig: shown exactly while the launch up
// now cannot be paid, by the launch's own condition, with the shortfall in the amount format of
// the player's language and decimal mark; and a tap on OK under it still does what it did.
#include "game/hints/launch_hints.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "game/economy/clicker.h"
#include "game/events/event.h"
#include "game/shell/language.h"
#include "game/shop/shop.h"
#include "tests/support/rig.h"

namespace outpost {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class LaunchHintsTest : public ::testing::Test {
 protected:
  void Start(std::int32_t language = Language::kEnglish, char decimal = '.') {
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
  bool Covered() { return rig_->Object("LAUNCH_SHORT_COVER").active(); }
  std::string Text() { return std::string(rig_->Object("LAUNCH_SHORT_TEXT").label()->text()); }

  Clicker clicker_;
  Shop shop_;
  Event event_;
  Language language_;
  LaunchHints hints_;
  std::unique_ptr<testing::Rig> rig_;
};

TEST_F(LaunchHintsTest, TheCoverSaysWhatIsMissingExactlyWhileTheLaunchCannotBePaid) {
  struct Case {
    std::int32_t language;
    char decimal;
    std::int32_t state;
    float cash, rp;
    const char* text;  // null: no cover
  };
  const Case cases[] = {
      {Language::kEnglish, '.', 0, 0, 0, "5000 $ and 200 RP needed"},
      {Language::kEnglish, '.', 0, 4999, 200, "1 $ needed"},
      {Language::kEnglish, '.', 0, 5000, 199.7f, "1 RP needed"},  // whole units, up
      {Language::kEnglish, '.', 0, 5000, 200, nullptr},           // exactly enough launches
      {Language::kEnglish, '.', 0, kNaN, 1e9f, "5000 $ needed"},  // a NaN balance pays nothing
      {Language::kEnglish, '.', 4, 0, 500, "7500 $ needed"},
      {Language::kRussian, ',', 12, 100, 0, "Нужно ещё 119,9K $ и 3200 RP"},
      {Language::kRussian, ',', 36, 6e6f, 0, "Нужно ещё 660,0K RP"},
      // Nothing to launch: a run, a result, a wait, the end of the chain.
      {Language::kEnglish, '.', 1, 0, 0, nullptr},
      {Language::kEnglish, '.', 2, 0, 0, nullptr},
      {Language::kEnglish, '.', 3, 0, 0, nullptr},
      {Language::kEnglish, '.', 39, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "state " << c.state << " cash " << c.cash << " rp " << c.rp);
    Start(c.language, c.decimal);
    event_.EVENT = c.state;
    event_.TIMER_STOP = c.state % 4 == 1 ? 0 : 1;  // a run state's timer runs
    event_.EVENT_BOOL = true;                      // no offer is scheduled anew
    clicker_.CASH = c.cash;
    clicker_.RP = c.rp;
    rig_->engine().Frame(0);
    EXPECT_EQ(Covered(), c.text != nullptr);
    if (c.text != nullptr) {
      EXPECT_EQ(Text(), c.text);
    }
  }
}

TEST_F(LaunchHintsTest, TheShortfallFollowsTheBalancesAndGoesWhenTheyAreEnough) {
  Start();
  clicker_.CASH = 1000;
  rig_->engine().Frame(0);
  EXPECT_EQ(Text(), "4000 $ and 200 RP needed");
  // A tap on OK under the cover is the rule's own tap: it launches nothing and costs nothing.
  event_.EVENT_OK();
  EXPECT_EQ(event_.EVENT, 0);
  EXPECT_EQ(clicker_.CASH, 1000);
  clicker_.RP = 200;
  rig_->engine().Frame(0);
  EXPECT_EQ(Text(), "4000 $ needed");
  clicker_.CASH = 5000;
  rig_->engine().Frame(0);
  EXPECT_FALSE(Covered());
  event_.EVENT_OK();
  EXPECT_EQ(event_.EVENT, 1);
  rig_->engine().Frame(0);
  EXPECT_FALSE(Covered()) << "nothing to launch while the run goes";
}

}  // namespace
}  // namespace outpost
