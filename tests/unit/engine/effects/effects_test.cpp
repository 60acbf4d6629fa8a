/*
 * Checks the visual effects played over a scene: particle bursts, rising texts and objects that
 * are scaled and tinted. A test plays a named definition at a given time, then asks for the state
 * at a later one: Update returns how objects should look, and AddTo appends the particles and
 * texts to a draw list. Time is always passed in, so no test waits on a real clock. The last test
 * joins both paths with the scene and the damage tracking, to show that finished effects leave
 * nothing to redraw.
 */
#include "engine/effects/effects.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace outpost::engine::effects {
namespace {

using render::DrawCommand;
using render::DrawList;
using render::Rect;
using render::Viewport;

// Makes every character half the pixel size wide, so text positions follow from the string length
// and no font is needed.
class FixedMetrics final : public render::TextMetrics {
 public:
  float Width(std::string_view text, int px, bool) override {
    return static_cast<float>(text.size() * static_cast<std::size_t>(px)) / 2;
  }
  float LineHeight(int px, bool) override { return static_cast<float>(px); }
};

Tween Keys(TweenProperty property, std::vector<TweenKey> keys, Easing easing = Easing::kLinear) {
  return {property, easing, std::move(keys)};
}

// A burst, a rising text that crowds sideways, and a squash with a tint.
std::vector<Definition> Definitions() {
  // The frame-rate test picks these by index, so their order matters as well as their names.
  std::vector<Definition> defs(4);
  defs[0].name = "BURST";
  defs[0].particles = Particles{.count = 40,
                                .speed = 500,
                                .spread = 120,
                                .gravity = 1200,
                                .life = 0.6f,
                                .size = 20,
                                .colors = {{0, {255, 255, 255, 255}}, {1, {255, 255, 255, 0}}}};
  defs[0].length = 0.6f;
  defs[1].name = "RISE";
  defs[1].tweens = {Keys(TweenProperty::kOffset, {{0, {0, 0}}, {1, {0, -100}}}, Easing::kEaseOut),
                    Keys(TweenProperty::kColor, {{0, {255, 200, 0, 255}}, {1, {255, 200, 0, 0}}})};
  defs[1].text.outline = {0, 0, 0, 255};
  // Texts that follow within 0.3 seconds step aside by 50.
  defs[1].crowd = {.seconds = 0.3f, .step = 50, .most = 2};
  defs[1].length = 1;
  defs[2].name = "SQUASH";
  defs[2].tweens = {
      Keys(TweenProperty::kScale, {{0, {1}}, {0.1f, {0.8f}}, {0.4f, {1}}}),
      Keys(TweenProperty::kColor, {{0, {255, 255, 255, 200}}, {0.4f, {255, 255, 255, 0}}})};
  defs[2].length = 0.4f;
  defs[3].name = "PRESS";
  defs[3].tweens = {Keys(TweenProperty::kScale, {{0, {1}}, {0.1f, {0.9f}}})};
  defs[3].hold = true;
  defs[3].length = 0.1f;
  return defs;
}

class EffectsTest : public ::testing::Test {
 protected:
  // The returned pointers lead into list_, which the next call clears and fills again. Copy a
  // command before calling this a second time if it is still needed.
  std::vector<const DrawCommand*> Drawn(const Effects& effects, double now, std::string_view tag) {
    list_.Clear();
    effects.AddTo(list_, viewport_, metrics_, now);
    std::vector<const DrawCommand*> out;
    for (const DrawCommand& c : list_.commands()) {
      if (c.tag == tag) out.push_back(&c);
    }
    return out;
  }

  // effects_ is built from defs_, so defs_ has to be declared first.
  std::vector<Definition> defs_ = Definitions();
  Effects effects_{defs_};
  Viewport viewport_ = Viewport::Fit(720, 1280, 720, 1280);
  FixedMetrics metrics_;
  DrawList list_;
};

TEST_F(EffectsTest, APoolThatIsFullGivesTheOldestParticlesWay) {
  // Eight bursts of 40 into room for 256: the first ones go, the last one is whole.
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(effects_.Play("BURST", {.x = 100.0f * static_cast<float>(i), .y = 600}, 0.01 * i));
  }
  // Eight bursts make 320 particles, so 64 must go: the whole first burst and 24 of the second. At
  // 500 a second the second burst has spread about 35 from x = 100 by now, which keeps it outside
  // the 60 counted around x = 0.
  const double now = 0.08;
  EXPECT_EQ(effects_.live_particles(now), Effects::kMostParticles);
  std::size_t newest = 0, oldest = 0;
  for (const DrawCommand* c : Drawn(effects_, now, "BURST")) {
    const float x = c->rect.x + c->rect.w / 2;
    if (std::abs(x - 700) < 60) ++newest;
    if (std::abs(x - 0) < 60) ++oldest;
  }
  EXPECT_EQ(newest, 40u) << "the newest burst is whole";
  EXPECT_EQ(oldest, 0u) << "the oldest made room";
  EXPECT_FALSE(effects_.Play("NONE", {}, now)) << "an unknown effect plays nothing";
}

// What a frame shows depends on the time alone: a game at 30 frames a second and one at 144
// show the same picture at the same moment.
TEST_F(EffectsTest, ThePictureAtAMomentIsTheSameAtAnyFrameRate) {
  Effects slow(defs_), fast(defs_);
  const engine::Node* button = reinterpret_cast<const engine::Node*>(&defs_);  // only compared
  // Plays the same taps at the given frame rate and returns the picture at exactly 0.5. A tap is
  // handed over in the first frame at or after it but with its own time: the one at 0.05 arrives
  // at 0.067 at 30 frames a second and at 0.056 at 144. Starting it at the frame's time would make
  // the two pictures differ.
  const auto run = [&](Effects& effects, double fps) {
    std::vector<std::pair<double, int>> plays = {{0.05, 0}, {0.1, 1}, {0.2, 0}, {0.3, 2}};
    std::size_t next = 0;
    render::ObjectLook look;
    for (int frame = 0;; ++frame) {
      const double t = frame / fps;
      if (t > 0.5) break;
      // Taps land between frames, at the times a finger gave them.
      while (next < plays.size() && plays[next].first <= t) {
        const auto& [at, which] = plays[next++];
        effects.Play(defs_[static_cast<std::size_t>(which)].name,
                     {.x = 360, .y = 700, .on = which == 2 ? button : nullptr, .text = "+1"}, at);
      }
      effects.Update(t);
    }
    const auto looks = effects.Update(0.5);
    if (!looks.empty()) look = looks[0];
    list_.Clear();
    effects.AddTo(list_, viewport_, metrics_, 0.5);
    return std::pair{list_.commands(), look};
  };
  const auto [at_30, look_30] = run(slow, 30);
  const auto [at_144, look_144] = run(fast, 144);
  ASSERT_FALSE(at_30.empty());
  ASSERT_EQ(at_30.size(), at_144.size());
  for (std::size_t i = 0; i < at_30.size(); ++i) {
    EXPECT_EQ(at_30[i].tag, at_144[i].tag);
    EXPECT_FLOAT_EQ(at_30[i].rect.x, at_144[i].rect.x) << i;
    EXPECT_FLOAT_EQ(at_30[i].rect.y, at_144[i].rect.y) << i;
    EXPECT_EQ(at_30[i].color, at_144[i].color) << i;
  }
  EXPECT_EQ(look_30.node, look_144.node);
  EXPECT_FLOAT_EQ(look_30.scale, look_144.scale);
}

TEST_F(EffectsTest, ATextRisesFadesStepsAsideInACrowdAndStaysBelowItsCeiling) {
  effects_.Play("RISE", {.x = 360, .y = 700, .text = "+12"}, 0);
  const auto start = Drawn(effects_, 0, "RISE");
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0]->text, "+12");
  EXPECT_EQ(start[0]->outline, (Rgba{0, 0, 0, 255})) << "outlined, to read on any background";
  // Copied, because the next call to Drawn reuses the list that start points into.
  const DrawCommand first = *start[0];
  const DrawCommand later = *Drawn(effects_, 0.75, "RISE")[0];
  EXPECT_LT(later.rect.y, first.rect.y) << "it rises";
  // The colour fades evenly over 1 second, so at 0.75 a quarter of 255 is left, about 64.
  EXPECT_LT(later.color.a, 128) << "it fades";
  EXPECT_LT(later.outline.a, 128) << "its outline with it";

  // Quick taps on one spot: right, left, then right again, never on top of each other.
  effects_.Play("RISE", {.x = 360, .y = 700, .text = "+12"}, 0.1);
  effects_.Play("RISE", {.x = 360, .y = 700, .text = "+12"}, 0.2);
  std::vector<float> centres;
  for (const DrawCommand* c : Drawn(effects_, 0.2, "RISE")) {
    centres.push_back(c->rect.x + c->rect.w / 2);
  }
  ASSERT_EQ(centres.size(), 3u);
  EXPECT_FLOAT_EQ(centres[1] - centres[0], 50);
  EXPECT_FLOAT_EQ(centres[2] - centres[0], -50);
  // A tap after a pause starts in the middle again.
  effects_.Play("RISE", {.x = 360, .y = 700, .text = "+12"}, 1.0);
  EXPECT_FLOAT_EQ(Drawn(effects_, 1.0, "RISE")[0]->rect.x, first.rect.x);

  // Near the top it stops under the balances.
  Effects near_top(defs_);
  // The rise is 100, so without the ceiling this text would go from 150 to about 50.
  near_top.Play("RISE", {.x = 360, .y = 150, .text = "+12", .ceiling = 120}, 0);
  EXPECT_GE(Drawn(near_top, 0.9, "RISE")[0]->rect.y, 120);
}

TEST_F(EffectsTest, AnObjectIsDrawnSquashedAndTintedAndPlayingAgainRestarts) {
  const auto* button = reinterpret_cast<const engine::Node*>(&defs_);
  effects_.Play("SQUASH", {.on = button}, 0);
  // 0.1 is the middle key of the squash, where the scale is exactly 0.8; the tint has by then
  // faded from 200 to 150.
  auto looks = effects_.Update(0.1);
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_EQ(looks[0].node, button);
  EXPECT_FLOAT_EQ(looks[0].scale, 0.8f);
  EXPECT_GT(looks[0].tint.a, 0);
  // Again at 0.3: one look, back at its start, lasting from there.
  effects_.Play("SQUASH", {.on = button}, 0.3);
  looks = effects_.Update(0.3);
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_FLOAT_EQ(looks[0].scale, 1);
  ASSERT_EQ(effects_.Playing(0.3).size(), 1u);
  EXPECT_EQ(effects_.Playing(0.3)[0].first, "SQUASH");
  // Restarted at 0.3 with a length of 0.4, the effect ends at 0.7. Had the first run kept its
  // time, it would have been over at 0.4.
  EXPECT_TRUE(effects_.Active(0.6));
  EXPECT_FALSE(effects_.Active(0.71));
  EXPECT_TRUE(effects_.Update(0.71).empty());
}

// A button held down stays pressed in as long as the finger is on it, and costs nothing once
// it is there; let go, it ends.
TEST_F(EffectsTest, AHoldingEffectStaysAtItsEndUntilItIsStopped) {
  const auto* button = reinterpret_cast<const engine::Node*>(&defs_);
  effects_.Play("PRESS", {.on = button}, 0);
  EXPECT_TRUE(effects_.Active(0.05)) << "on its way in";
  // Active tells whether the picture is still changing, not whether an effect is there. The held
  // press is inactive yet still has a look in Update, so a caller must not drop it on this answer.
  EXPECT_FALSE(effects_.Active(5)) << "held still, nothing changes";
  auto looks = effects_.Update(5);
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_FLOAT_EQ(looks[0].scale, 0.9f);
  // Stop needs both the name and the object to match, and returns whether it ended anything.
  EXPECT_FALSE(effects_.Stop("PRESS", nullptr, 5)) << "not on that object";
  EXPECT_TRUE(effects_.Stop("PRESS", button, 5));
  EXPECT_TRUE(effects_.Update(5).empty());
  EXPECT_TRUE(effects_.Playing(5).empty());
}

// While effects play they cost the pixels they cover; once they have ended the picture stops
// changing, and the last one drawn is the scene alone.
TEST_F(EffectsTest, OnceEverythingHasEndedNothingIsDamaged) {
  Scene scene;
  Node& panel = scene.CreateNode("PANEL", nullptr);
  panel.x = 0;
  panel.y = 0;
  panel.width = 720;
  panel.height = 300;
  panel.AddImage();
  const Rect whole = viewport_.Area();
  render::Damage damage;
  // Builds one frame in the order it needs: the looks first, because Build draws the objects with
  // them, then the particles and texts on top. The result is the area that differs from the
  // previous call's picture.
  const auto picture = [&](double now) {
    render::Look look;
    look.objects = effects_.Update(now);
    list_.Build(scene, viewport_, metrics_, look);
    effects_.AddTo(list_, viewport_, metrics_, now);
    return damage.Update(list_, whole);
  };
  // Gives the damage tracking a first picture of the bare scene, so the frames in the loop are
  // compared with that and not with nothing.
  picture(0);
  effects_.Play("BURST", {.x = 360, .y = 900}, 0);
  effects_.Play("RISE", {.x = 360, .y = 900, .text = "+1"}, 0);
  effects_.Play("SQUASH", {.on = &panel}, 0);
  bool any = false;
  double t = 0;
  for (; effects_.Active(t); t += 1.0 / 60) {
    const Rect area = picture(t);
    any = any || !area.Empty();
    EXPECT_LT(area.w * area.h, whole.w * whole.h) << "at " << t << ": only what moved";
  }
  EXPECT_TRUE(any);
  const std::size_t scene_only = [&] {
    DrawList bare;
    bare.Build(scene, viewport_, metrics_);
    return bare.commands().size();
  }();
  // The first picture after the end may still have to clear what the last effect frame drew, so
  // its damage is not checked. Only the 30 frames after it must be empty.
  picture(t);
  EXPECT_EQ(list_.commands().size(), scene_only) << "nothing of them is left";
  for (int i = 0; i < 30; ++i) {
    t += 1.0 / 60;
    EXPECT_TRUE(picture(t).Empty()) << "at " << t;
  }
}

}  // namespace
}  // namespace outpost::engine::effects
