// Presses and releases on the game's own scene, as every front-end passes them on: what taps,
// what looks pressed after each step, and what an ad or a notice on the screen takes for itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/common/compose.h"
#include "apps/common/play_input.h"
#include "apps/common/session.h"
#include "engine/store/staged_store.h"

namespace outpost {
namespace {

using engine::render::AdLayer;
using engine::render::Notice;

enum class Screen { kGame, kNotice, kInterstitial, kVideo };

struct Step {
  enum Kind { kDown, kMove, kUp, kCancel, kInterstitialOpens } kind;
  int pointer;
  /// A scene object's centre, "notice", "ad-close", or "nowhere" (the game's top corner).
  const char* at;
  /// The button drawn pressed after the step; null for none.
  const char* pressed;
};

struct Case {
  const char* name;
  Screen screen;
  std::vector<Step> steps;
  int cash_taps;  // taps that reached the main button
  bool rising;    // a "+amount" is on its way up
  bool language_tapped = false;
  bool notice_after = false;
  bool ad_after = false;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

constexpr const char* kTap = "TAP_BUTTON";
constexpr const char* kRussian = "RUSSIAN_BUTTON";

const Case kCases[] = {
    {"PressOnly", Screen::kGame, {{Step::kDown, 1, kTap, kTap}}, 0, false},
    {"PressAndRelease",
     Screen::kGame,
     {{Step::kDown, 1, kTap, kTap}, {Step::kUp, 1, kTap, nullptr}},
     1,
     true},
    {"SlideOffTakesThePressBack",
     Screen::kGame,
     {{Step::kDown, 1, kTap, kTap},
      {Step::kMove, 1, "nowhere", nullptr},
      {Step::kUp, 1, "nowhere", nullptr}},
     0,
     false},
    {"SlideOffAndBackTaps",
     Screen::kGame,
     {{Step::kDown, 1, kTap, kTap},
      {Step::kMove, 1, kRussian, nullptr},
      {Step::kMove, 1, kTap, kTap},
      {Step::kUp, 1, kTap, nullptr}},
     1,
     true},
    {"ReleaseOnAnotherButtonTapsNeither",
     Screen::kGame,
     {{Step::kDown, 1, kTap, kTap}, {Step::kUp, 1, kRussian, nullptr}},
     0,
     false},
    {"CancelledPressDoesNotTap",
     Screen::kGame,
     {{Step::kDown, 1, kTap, kTap}, {Step::kCancel, 1, kTap, nullptr}},
     0,
     false},
    {"AnotherButtonTapsWithoutTheAmount",
     Screen::kGame,
     {{Step::kDown, 1, kRussian, kRussian}, {Step::kUp, 1, kRussian, nullptr}},
     0,
     false,
     true},
    {"ReleaseWithoutPressDoesNothing", Screen::kGame, {{Step::kUp, 1, kTap, nullptr}}, 0, false},
    {"TwoPointersEachTapTheirOwn",
     Screen::kGame,
     {{Step::kDown, 1, kTap, kTap},
      {Step::kDown, 2, kRussian, kRussian},
      {Step::kUp, 1, kTap, kRussian},
      {Step::kUp, 2, kRussian, nullptr}},
     1,
     true,
     true},
    {"TwoPointersOnOneButtonTapTwice",
     Screen::kGame,
     {{Step::kDown, 1, kTap, kTap},
      {Step::kDown, 2, kTap, kTap},
      {Step::kUp, 2, kTap, kTap},
      {Step::kUp, 1, kTap, nullptr}},
     2,
     true},
    {"NewestPressSlidOffShowsTheOlderOne",
     Screen::kGame,
     {{Step::kDown, 1, kTap, kTap},
      {Step::kDown, 2, kRussian, kRussian},
      {Step::kMove, 2, "nowhere", kTap},
      {Step::kUp, 2, "nowhere", kTap}},
     0,
     false},
    {"InterstitialTakesTheTap",
     Screen::kInterstitial,
     {{Step::kDown, 1, kTap, nullptr}, {Step::kUp, 1, kTap, nullptr}},
     0,
     false,
     false,
     false,
     true},
    {"InterstitialClosesOnItsControlAndTheGameBelowStaysUntapped",
     Screen::kInterstitial,
     {{Step::kDown, 1, "ad-close", nullptr}, {Step::kUp, 1, "ad-close", nullptr}},
     0,
     false},
    {"VideoCannotBeClosed",
     Screen::kVideo,
     {{Step::kDown, 1, "ad-close", nullptr}, {Step::kUp, 1, "ad-close", nullptr}},
     0,
     false,
     false,
     false,
     true},
    {"AdComingUpUnderAFingerTakesItsRelease",
     Screen::kGame,
     {{Step::kDown, 1, kTap, kTap},
      {Step::kInterstitialOpens, 0, "", kTap},
      {Step::kUp, 1, kTap, nullptr}},
     0,
     false,
     false,
     false,
     true},
    {"NoticePutAwayByATouchThatGoesNoFurther",
     Screen::kNotice,
     {{Step::kDown, 1, "notice", nullptr}, {Step::kUp, 1, "notice", nullptr}},
     0,
     false},
    {"NoticeStaysWhileTheGameIsTapped",
     Screen::kNotice,
     {{Step::kDown, 1, kTap, kTap}, {Step::kUp, 1, kTap, nullptr}},
     1,
     true,
     false,
     true},
};

class PlayInputTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    app::SessionOptions options;
    options.scene = std::string(OUTPOST_SOURCE_DIR) + "/assets/scene.json";
    options.locale = {"en", '.'};
    std::vector<engine::Problem> problems;
    session_ = app::Session::Create(options, store_, &problems);
    ASSERT_NE(session_, nullptr);
    session_->engine().Start();
    session_->engine().Frame(1.0 / 60);
    input_ = std::make_unique<app::PlayInput>(*session_, &notice_);
  }

  // A phone's screen, with the picture letterboxed on it and the banner's strip above it.
  void Place() {
    viewport_ = app::GameViewport(*session_, 1170, 2532);
    input_->SetViewport(viewport_);
  }

  // An earning tap's amount is rising now.
  bool Rising() {
    for (const auto& [name, start] : session_->effects().Playing(session_->engine().time())) {
      if (name == app::Feedback::kTapAmount) return true;
    }
    return false;
  }

  engine::render::Rect Target(std::string_view at) {
    using engine::render::Rect;
    Rect r{};
    if (at == "notice") {
      r = Notice::Box(viewport_);
    } else if (at == "ad-close") {
      r = AdLayer::CloseButton(session_->engine().ads().overlay());
    } else if (at == "nowhere") {
      r = {0, 0, 1, 1};
    } else {
      engine::Node* node = session_->scene().Find(at);
      EXPECT_NE(node, nullptr) << at;
      if (node != nullptr) r = engine::render::CanvasRect(*node);
    }
    return {viewport_.x + viewport_.scale * r.x, viewport_.y + viewport_.scale * r.y,
            viewport_.scale * r.w, viewport_.scale * r.h};
  }

  void OpenInterstitial() {
    engine::AdNetwork& ads = session_->engine().ads();
    ads.LoadInterstitial();
    ads.Advance(10);
    ads.ShowInterstitial();
    ASSERT_EQ(ads.overlay().kind, engine::AdOverlay::Kind::kInterstitial);
  }

  engine::MemoryStore store_;
  std::unique_ptr<app::Session> session_;
  Notice notice_;
  std::unique_ptr<app::PlayInput> input_;
  engine::render::Viewport viewport_;
};

TEST_P(PlayInputTest, Steps) {
  const Case& c = GetParam();
  engine::AdNetwork& ads = session_->engine().ads();
  const double now = 1;
  switch (c.screen) {
    case Screen::kGame:
      break;
    case Screen::kNotice:
      notice_.Show("The save could not be written.", 0);
      break;
    case Screen::kInterstitial:
      OpenInterstitial();
      break;
    case Screen::kVideo:
      ads.ShowRewardedVideo();
      ASSERT_EQ(ads.overlay().kind, engine::AdOverlay::Kind::kRewardedVideo);
      break;
  }
  Place();
  Clicker& clicker = session_->components().clicker;
  const float cash = clicker.CASH;
  const auto language = session_->components().language.LANGUAGE;

  for (const Step& step : c.steps) {
    if (step.kind == Step::kInterstitialOpens) {
      OpenInterstitial();
    } else {
      const engine::render::Rect r = Target(step.at);
      const float x = r.x + r.w / 2, y = r.y + r.h / 2;
      switch (step.kind) {
        case Step::kDown:
          input_->Down(step.pointer, x, y, now);
          break;
        case Step::kMove:
          input_->Move(step.pointer, x, y);
          break;
        case Step::kUp:
          input_->Up(step.pointer, x, y, now);
          break;
        default:
          input_->Cancel(step.pointer);
      }
    }
    const engine::Node* pressed = input_->look().pressed;
    EXPECT_EQ(pressed == nullptr ? "none" : pressed->name(),
              step.pressed == nullptr ? "none" : step.pressed)
        << "after the step at " << step.at << " by pointer " << step.pointer;
  }

  EXPECT_EQ(clicker.CASH, cash + static_cast<float>(c.cash_taps) * clicker.CASH_CLICK);
  EXPECT_EQ(Rising(), c.rising);
  EXPECT_EQ(session_->components().language.LANGUAGE != language, c.language_tapped);
  if (c.screen == Screen::kNotice) {
    EXPECT_EQ(notice_.Showing(now), c.notice_after);
  }
  EXPECT_EQ(AdLayer::Covers(ads.overlay()), c.ad_after);
}

INSTANTIATE_TEST_SUITE_P(Presses, PlayInputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           return std::string(p.param.name);
                         });

// A script's tap (the desktop's screenshots) goes the same way as a release on the button.
TEST_F(PlayInputTest, AScriptedTapEarnsAndRisesLikeAFingers) {
  Place();
  Clicker& clicker = session_->components().clicker;
  const float cash = clicker.CASH;
  ASSERT_TRUE(input_->Tap(*session_->scene().Find(kTap), 2));
  EXPECT_EQ(clicker.CASH, cash + clicker.CASH_CLICK);
  EXPECT_TRUE(Rising());
  const engine::effects::Definition* amount = session_->effects().Find(app::Feedback::kTapAmount);
  ASSERT_NE(amount, nullptr);
  EXPECT_FALSE(session_->effects().Active(session_->engine().time() + amount->length + 0.01))
      << "and it goes";
}

// The main button gives under a finger and stays in while it is held; let go, it springs back
// (and the tap earns); nothing of it is left once the spring is over.
TEST_F(PlayInputTest, TheMainButtonGivesUnderAFingerAndSpringsBack) {
  Place();
  engine::Node& button = *session_->scene().Find(kTap);
  auto& effects = session_->effects();
  const auto scale_at = [&](double t) {
    for (const auto& look : effects.Update(t)) {
      if (look.node == &button) return look.scale;
    }
    return 1.0f;
  };
  const double now = session_->engine().time();
  const engine::render::Rect r = Target(kTap);
  input_->Down(1, r.x + r.w / 2, r.y + r.h / 2, now);
  EXPECT_LT(scale_at(now + 1), 1) << "held in";
  EXPECT_FALSE(effects.Active(now + 1)) << "and still while held";
  input_->Up(1, r.x + r.w / 2, r.y + r.h / 2, now);
  EXPECT_TRUE(effects.Active(now)) << "springing back";
  EXPECT_FLOAT_EQ(scale_at(now + 2), 1);
  EXPECT_FALSE(effects.Active(now + 2));

  // A press taken back (the finger slid off and the system cancelled it) springs back too.
  input_->Down(2, r.x + r.w / 2, r.y + r.h / 2, now + 3);
  input_->Cancel(2);
  EXPECT_FLOAT_EQ(scale_at(now + 5), 1);
}

// Every finger a phone reports at once can hold a button; one beyond them is ignored, not
// mistaken for another.
TEST_F(PlayInputTest, PressesBeyondTheMostAreIgnored) {
  Place();
  const engine::render::Rect r = Target(kTap);
  const float x = r.x + r.w / 2, y = r.y + r.h / 2;
  for (std::size_t i = 0; i <= app::PlayInput::kMostPointers; ++i) {
    input_->Down(static_cast<std::int64_t>(i), x, y, 1);
  }
  Clicker& clicker = session_->components().clicker;
  const float cash = clicker.CASH;
  for (std::size_t i = 0; i <= app::PlayInput::kMostPointers; ++i) {
    input_->Up(static_cast<std::int64_t>(i), x, y, 1);
  }
  EXPECT_EQ(clicker.CASH,
            cash + static_cast<float>(app::PlayInput::kMostPointers) * clicker.CASH_CLICK);
  EXPECT_EQ(input_->look().pressed, nullptr);
}

// A list over the whole canvas's middle, laid on top of the game's scene: twenty rows 100 tall,
// each earning the tap's cash like the main button.
class ScrollInputTest : public PlayInputTest {
 protected:
  void SetUp() override {
    PlayInputTest::SetUp();
    engine::Scene& scene = session_->scene();
    list_ = &scene.CreateNode("TEST_LIST", nullptr);
    list_->y = 200;
    list_->width = 720;
    list_->height = 800;
    list_->AddScroll();
    const auto& earn = scene.Find(kTap)->button()->actions;
    for (int i = 0; i < 20; ++i) {
      engine::Node& row = scene.CreateNode("TEST_ROW_" + std::to_string(i), list_);
      row.y = 100.0f * static_cast<float>(i);
      row.width = 720;
      row.height = 100;
      row.AddImage();
      row.AddButton().actions = earn;
    }
    Place();
  }
  // On the target, at canvas point (x, y).
  float X(float x) const { return viewport_.x + viewport_.scale * x; }
  float Y(float y) const { return viewport_.y + viewport_.scale * y; }
  // A finger from canvas y `from` to `to` in steps of 5 units, one frame apart, without lifting.
  void Drag(int pointer, float from, float to) {
    const float step = to > from ? 5.0f : -5.0f;
    for (float y = from; (step > 0 ? y <= to : y >= to); y += step) {
      input_->Move(pointer, X(360), Y(y));
      session_->engine().Frame(1.0 / 60);
    }
  }
  float Cash() const { return session_->components().clicker.CASH; }
  float Offset() const { return list_->scroll()->motion.offset(); }

  engine::Node* list_ = nullptr;
};

TEST_F(ScrollInputTest, ATapStillTapsAndADragScrollsWithoutTapping) {
  const float click = session_->components().clicker.CASH_CLICK;
  float cash = Cash();
  // A tap on the first row, with the finger's usual wobble.
  input_->Down(1, X(360), Y(250), 1);
  EXPECT_EQ(input_->look().pressed, session_->scene().Find("TEST_ROW_0"));
  input_->Move(1, X(362), Y(250 + app::PlayInput::kDragThreshold - 2));
  input_->Up(1, X(362), Y(258), 1);
  EXPECT_EQ(Cash(), cash += click);
  EXPECT_EQ(Offset(), 0);

  // A drag that starts on a row: the row lets go of the press, the list follows the finger
  // from where the drag began, and the lift taps nothing.
  input_->Down(1, X(360), Y(700), 1);
  Drag(1, 700, 400);
  EXPECT_EQ(input_->look().pressed, nullptr);
  EXPECT_NEAR(Offset(), 300 - app::PlayInput::kDragThreshold, 0.01) << "all but the threshold";
  input_->Up(1, X(360), Y(400), 1);
  EXPECT_EQ(Cash(), cash);

  // It glides on; a touch catches it, and that touch taps nothing either.
  EXPECT_TRUE(list_->scroll()->motion.gliding());
  session_->engine().Frame(1.0 / 60);
  input_->Down(2, X(360), Y(500), 1);
  const float caught = Offset();
  input_->Up(2, X(360), Y(500), 1);
  for (int i = 0; i < 120; ++i) session_->engine().Frame(1.0 / 60);
  EXPECT_EQ(Offset(), caught);
  EXPECT_EQ(Cash(), cash);

  // After the scroll a tap lands on the row under the finger now: row (500 - 200 + offset) / 100.
  const int under = static_cast<int>((500 - 200 + caught) / 100);
  input_->Down(3, X(360), Y(500), 1);
  EXPECT_EQ(input_->look().pressed, session_->scene().Find("TEST_ROW_" + std::to_string(under)));
  input_->Up(3, X(360), Y(500), 1);
  EXPECT_EQ(Cash(), cash += click);
}

// However coarse the moves a screen reports, once the finger drags the content stays under it:
// the list has come all of the way but the threshold, from the first move on.
TEST_F(ScrollInputTest, TheContentStaysUnderAFingerThatJumps) {
  constexpr float kThreshold = app::PlayInput::kDragThreshold;
  const float cash = Cash();
  input_->Down(1, X(360), Y(700), 1);
  input_->Move(1, X(360), Y(500));
  EXPECT_NEAR(Offset(), 200 - kThreshold, 0.01);
  input_->Move(1, X(360), Y(450));
  EXPECT_NEAR(Offset(), 250 - kThreshold, 0.01);
  input_->Move(1, X(360), Y(700 - kThreshold));
  EXPECT_NEAR(Offset(), 0, 0.01) << "back at the top";
  input_->Up(1, X(360), Y(700 - kThreshold), 1);
  EXPECT_EQ(Cash(), cash);
}

TEST_F(ScrollInputTest, TwoFingersOnOneListMoveItAsOne) {
  input_->Down(1, X(200), Y(800), 1);
  input_->Down(2, X(500), Y(800), 1);
  for (float y = 800; y >= 500; y -= 5) {
    input_->Move(1, X(200), Y(y));
    input_->Move(2, X(500), Y(y));
    session_->engine().Frame(1.0 / 60);
  }
  EXPECT_NEAR(Offset(), 300 - app::PlayInput::kDragThreshold, 0.01) << "as far as one finger went";
  // The first finger lifts; the second still holds it.
  input_->Up(1, X(200), Y(500), 1);
  EXPECT_TRUE(list_->scroll()->motion.dragging());
  input_->Up(2, X(500), Y(500), 1);
  EXPECT_FALSE(list_->scroll()->motion.dragging());
}

TEST_F(ScrollInputTest, TheWheelScrollsTheListUnderThePointerOnly) {
  EXPECT_TRUE(input_->Wheel(X(360), Y(600), 240));
  EXPECT_EQ(Offset(), 240);
  EXPECT_TRUE(input_->Wheel(X(360), Y(600), -1000));
  EXPECT_EQ(Offset(), 0) << "held at the top";
  EXPECT_FALSE(input_->Wheel(X(360), Y(100), 240)) << "above the list";
  EXPECT_EQ(Offset(), 0);
  // Let go of by the system mid-drag, the list springs back to its end and taps nothing.
  const float cash = Cash();
  input_->Down(1, X(360), Y(300), 1);
  Drag(1, 300, 600);
  EXPECT_LT(Offset(), 0) << "pulled past the top";
  input_->CancelAll();
  for (int i = 0; i < 180; ++i) session_->engine().Frame(1.0 / 60);
  EXPECT_EQ(Offset(), 0);
  EXPECT_TRUE(list_->scroll()->motion.resting());
  EXPECT_EQ(Cash(), cash);
}

}  // namespace
}  // namespace outpost
