// A front-end that looks at the game only in the frames FramesToNextChange names (and, after
// input, in the one after each change) still shows every change in its own frame: the real game
// is played frame by frame, its picture compared every frame as the ground truth, and each frame
// whose picture changed must be one the sleeping loop would have looked at. The loop looks
// hardly more often than the picture changes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "apps/common/compose.h"
#include "apps/sim/runner.h"
#include "engine/render/draw_list.h"
#include "engine/render/overlays.h"

namespace outpost {
namespace {

namespace render = engine::render;

class LetterMetrics final : public render::TextMetrics {
 public:
  float Width(std::string_view text, int px, bool bold) override {
    float width = 0;
    for (unsigned char c : text) {
      if ((c & 0xC0) != 0x80) width += static_cast<float>(px) * (bold ? 0.62f : 0.55f);
    }
    return width;
  }
  float LineHeight(int px, bool) override { return static_cast<float>(px) * 1.2f; }
};

// An offer comes 5 s after start-up; paying for it launches the run.
constexpr const char* kLaunch =
    "wait 5\n"
    "set Clicker.CASH 5000\n"
    "set Clicker.RP 200\n"
    "tap OK_BUTTON_1\n";
// The boost's short run, a minute long, as the boost itself would set it.
constexpr const char* kFastTimer =
    "set Event.TIMER_EVENT_FAST 1\n"
    "set Event.TIMER_MIN 0\n"
    "set Event.TIMER_SEC 59\n"
    "set Event.TIMER_EVENT 60\n";

struct Case {
  const char* name;
  std::string script;
  float width, height;  // the target, in pixels
  double seconds;
  // A loop that sleeps looks at far fewer frames than sixty a second.
  double most_looks_a_second;
  // A new player's first minute, its guide showing; every other case is past it.
  bool first_minute = false;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

const Case kCases[] = {
    // The second's tick, and the first offer sliding in.
    {"NewGameWindow", "", 518, 921, 30, 2},
    // The save's tick, the income's, the timer's seconds in their own frames, and the bar's
    // pixels, each looked at once or twice.
    {"RunningWindow", kLaunch, 518, 921, 60, 3.5},
    {"RunningPhone", kLaunch, 1170, 2532, 60, 3.5},
    // A minute's bar moves by many pixels a second, and the end brings the next offer in.
    {"ShortRunToItsEndWindow", std::string(kFastTimer) + kLaunch, 518, 921, 70, 8},
    {"ShortRunToItsEndPhone", std::string(kFastTimer) + kLaunch, 1170, 2532, 70, 14},
    // The panel's slide, then the second's tick alone: the countdown and the bar the shop
    // covers wake nothing.
    {"ShopOpen", std::string(kLaunch) + "tap SHOP_BUTTON\n", 518, 921, 30, 2.5},
    // The guide's hand points now and then, and the shop's button pulses once it can sell.
    {"FirstMinute", "", 518, 921, 20, 12, true},
    {"FirstMinutePulse", "set Clicker.CASH 10\n", 1170, 2532, 20, 13.5, true},
};

class NextChangeTest : public ::testing::TestWithParam<Case> {};

TEST_P(NextChangeTest, EveryChangeFallsInAFrameTheLoopLooksAt) {
  const Case& c = GetParam();
  sim::RunnerOptions options;
  options.scene = std::filesystem::path(OUTPOST_SOURCE_DIR) / "assets" / "scene.json";
  std::ostringstream out, err;
  sim::Runner runner(options, out, err);
  ASSERT_EQ(runner.Start(), sim::kOk) << err.str();
  if (!c.first_minute) {
    for (std::string_view seen : {kHandSeen, kShopPulseSeen, kShopHintSeen}) {
      runner.settings().SetFlag(seen, true);
    }
    ASSERT_EQ(runner.RunScript("restart\n", "past_the_first_minute.sim"), sim::kOk) << err.str();
  }
  ASSERT_EQ(runner.RunScript(c.script, "case.sim"), sim::kOk) << err.str();
  app::Session& session = runner.session();
  engine::Engine& engine = session.engine();

  LetterMetrics metrics;
  render::AdLayer ads;
  render::DrawList truth, looked;
  render::Damage damage;
  const render::Rect whole{0, 0, c.width, c.height};
  auto compose = [&](render::DrawList& list) {
    const render::Viewport viewport = app::GameViewport(session, c.width, c.height);
    app::ComposeGame(list, session, viewport, metrics, {}, ads);
    app::ComposeEffects(list, session, viewport, metrics);
  };
  compose(truth);
  damage.Update(truth, whole);
  compose(looked);

  constexpr double kDt = 1.0 / 60;
  const auto frames = static_cast<std::uint64_t>(std::lround(c.seconds / kDt));
  double next_look = app::FramesToNextChange(session, looked, kDt);
  bool stirred = true, after_input = true;  // the script's taps
  std::uint64_t looks = 0, changes = 0;
  for (std::uint64_t k = 1; k <= frames; ++k) {
    engine.Frame(kDt);
    compose(truth);
    const bool changed = !damage.Update(truth, whole).Empty();
    const bool look = stirred || static_cast<double>(k) >= next_look;
    changes += changed;
    EXPECT_TRUE(!changed || look) << "the picture changed at " << engine.time()
                                  << " s, in a frame the loop slept through";
    if (!look) continue;
    ++looks;
    compose(looked);
    next_look = static_cast<double>(k) + app::FramesToNextChange(session, looked, kDt);
    after_input = after_input && changed;
    stirred = after_input;
  }
  EXPECT_GT(changes, 0u);
  EXPECT_LE(static_cast<double>(looks) / c.seconds, c.most_looks_a_second);
}

INSTANTIATE_TEST_SUITE_P(Play, NextChangeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace outpost
