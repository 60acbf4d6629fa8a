// A front-end that looks at the game only in the frames FramesToNextChange names (and, after
// input, in the one after each change) still shows every change in its own frame: the real game
// is played frame by frame, its picture compared every frame as the ground truth, and each frame
// whose picture changed must be one the sleeping loop would have looked at. The loop looks
// hardly more often than the picture changes. And a draw list that brings its last layout up to
// date, as a front-end's does from picture to picture, holds just what a whole new layout would.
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
  // The home screen at rest: most pictures change only readouts and the bar.
  bool at_home = false;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

const Case kCases[] = {
    // The second's tick, and the first offer sliding in.
    {"NewGameWindow", "", 518, 921, 30, 2},
    // The save's tick, the income's, the timer's seconds in their own frames, and the bar's
    // pixels, each looked at once or twice.
    {"RunningWindow", kLaunch, 518, 921, 60, 3.5, false, true},
    {"RunningPhone", kLaunch, 1170, 2532, 60, 3.5, false, true},
    // A minute's bar moves by many pixels a second, and the end brings the next offer in.
    {"ShortRunToItsEndWindow", std::string(kFastTimer) + kLaunch, 518, 921, 70, 8, false, true},
    {"ShortRunToItsEndPhone", std::string(kFastTimer) + kLaunch, 1170, 2532, 70, 14, false, true},
    // The panel's slide, then the second's tick alone: the countdown and the bar the shop
    // covers wake nothing.
    {"ShopOpen", std::string(kLaunch) + "tap SHOP_BUTTON\n", 518, 921, 30, 2.5},
    // The guide's hand points now and then, and the shop's button pulses once it can sell.
    {"FirstMinute", "", 518, 921, 20, 12, true},
    {"FirstMinutePulse", "set Clicker.CASH 10\n", 1170, 2532, 20, 13.5, true},
};

class NextChangeTest : public ::testing::TestWithParam<Case> {};

// The game of a case, its script played.
class Game {
 public:
  explicit Game(const Case& c) : runner_(Options(), out_, err_) {
    ok_ = runner_.Start() == sim::kOk;
    if (ok_ && !c.first_minute) {
      for (std::string_view seen : {kHandSeen, kShopPulseSeen, kShopHintSeen}) {
        runner_.settings().SetFlag(seen, true);
      }
      ok_ = runner_.RunScript("restart\n", "past_the_first_minute.sim") == sim::kOk;
    }
    ok_ = ok_ && runner_.RunScript(c.script, "case.sim") == sim::kOk;
  }
  bool ok() const { return ok_; }
  std::string errors() const { return err_.str(); }
  app::Session& session() { return runner_.session(); }
  void Compose(render::DrawList& list, float width, float height) {
    const render::Viewport viewport = app::GameViewport(session(), width, height);
    app::ComposeGame(list, session(), viewport, metrics_, {}, ads_);
    app::ComposeEffects(list, session(), viewport, metrics_);
  }

 private:
  static sim::RunnerOptions Options() {
    sim::RunnerOptions options;
    options.scene = std::filesystem::path(OUTPOST_SOURCE_DIR) / "assets" / "scene.json";
    return options;
  }

  std::ostringstream out_, err_;
  sim::Runner runner_;
  bool ok_ = false;
  LetterMetrics metrics_;
  render::AdLayer ads_;
};

TEST_P(NextChangeTest, EveryChangeFallsInAFrameTheLoopLooksAt) {
  const Case& c = GetParam();
  Game game(c);
  ASSERT_TRUE(game.ok()) << game.errors();
  app::Session& session = game.session();
  engine::Engine& engine = session.engine();

  render::DrawList truth, looked;
  render::Damage damage;
  const render::Rect whole{0, 0, c.width, c.height};
  auto compose = [&](render::DrawList& list) { game.Compose(list, c.width, c.height); };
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

bool SameCommand(const render::DrawCommand& a, const render::DrawCommand& b) {
  const auto same = [](const render::Rect& p, const render::Rect& q) {
    return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h;
  };
  return a.kind == b.kind && same(a.rect, b.rect) && a.scale == b.scale && a.color == b.color &&
         a.radius == b.radius && a.art == b.art && a.text == b.text && a.font_px == b.font_px &&
         a.bold == b.bold && a.outline == b.outline && same(a.clip, b.clip) && a.tag == b.tag &&
         same(a.box, b.box) && a.interactive == b.interactive;
}

// Two games played alike, frame by frame: one front-end's list brought up to date whenever the
// scene changed, against a new list laying the other game out whole.
TEST_P(NextChangeTest, ALayoutBroughtUpToDateIsAWholeNewLayout) {
  const Case& c = GetParam();
  Game kept_game(c), whole_game(c);
  ASSERT_TRUE(kept_game.ok() && whole_game.ok()) << kept_game.errors() << whole_game.errors();
  engine::Scene& scene = kept_game.session().scene();
  render::DrawList kept;
  kept_game.Compose(kept, c.width, c.height);
  std::uint64_t drawn = scene.revision(), brought_up_to_date = 0;
  constexpr double kDt = 1.0 / 60;
  for (int k = 0; k < static_cast<int>(c.seconds / kDt); ++k) {
    kept_game.session().engine().Frame(kDt);
    whole_game.session().engine().Frame(kDt);
    if (scene.revision() == drawn && !app::EffectsMoving(kept_game.session())) continue;
    drawn = scene.revision();
    const std::uint64_t pictures = scene.pictures();
    kept_game.Compose(kept, c.width, c.height);
    brought_up_to_date += scene.pictures() == pictures;
    render::DrawList whole;
    whole_game.Compose(whole, c.width, c.height);
    ASSERT_EQ(kept.commands().size(), whole.commands().size()) << "at " << k;
    for (std::size_t i = 0; i < whole.commands().size(); ++i) {
      ASSERT_TRUE(SameCommand(kept.commands()[i], whole.commands()[i]))
          << "frame " << k << ", command " << i << " (" << whole.commands()[i].tag << ")";
    }
    ASSERT_EQ(kept.NextChangeAt(), whole.NextChangeAt()) << "at " << k;
  }
  if (c.at_home) {
    EXPECT_GT(brought_up_to_date, 0u) << "the readouts' and the bar's changes";
  }
}

INSTANTIATE_TEST_SUITE_P(Play, NextChangeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace outpost
