/*
 * Builds small scenes in memory, drives them, and checks the values left on their nodes. Where
 * timing matters, a clip test sets the scene's time, starts a clip there, then calls AdvanceClips
 * with a later absolute time, so progress is the difference between the two and not a sum of frame
 * steps. Node and widget tests change state through setters and read it back, using the scene's
 * revision to tell a real change from a repeated one. The anchor tests place nodes at a written
 * height of 1280 first, then let FitCanvas move or stretch them.
 */
#include "engine/scene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace outpost::engine {
namespace {

// The track keeps the target's address, so the node must outlive the track. The keys are moved in,
// and MakeClip and Evaluate rely on them being in time order.
Track Line(Node& target, Property property, std::vector<Keyframe> keys,
           Easing easing = Easing::kLinear) {
  return Track{&target, property, easing, std::move(keys)};
}

// The clip's length is the latest final key among its tracks, found after the tracks have been
// moved in. Each track needs at least one key, because back() on an empty vector is undefined.
// FADE below, with keys at 0 and 2, gets length 2.
Clip MakeClip(std::string name, std::vector<Track> tracks) {
  Clip clip{std::move(name), 0, std::move(tracks)};
  for (const Track& t : clip.tracks) clip.length = std::max(clip.length, t.keys.back().time);
  return clip;
}

TEST(SceneClips, LaterClipOnTheSamePropertyTakesOver) {
  Scene scene;
  Node& panel = scene.CreateNode("PANEL", nullptr);
  const Clip slide = MakeClip("SLIDE", {Line(panel, Property::kX, {{0, 0}, {1, 100}})});
  const Clip jump = MakeClip("JUMP", {Line(panel, Property::kX, {{0, 500}, {1, 600}})});
  const Clip fade = MakeClip("FADE", {Line(panel, Property::kAlpha, {{0, 1}, {2, 0}})});

  scene.set_time(0);
  scene.StartClip(slide);
  scene.StartClip(fade);
  // Both clips started at 0, so 0.5 s is halfway through the slide (0 + 0.5 * 100 = 50) and a
  // quarter through the fade (1 - 0.25 = 0.75).
  scene.AdvanceClips(0.5);
  EXPECT_FLOAT_EQ(panel.x, 50);
  EXPECT_FLOAT_EQ(panel.alpha, 0.75f);

  // The time has to be set before StartClip, which takes it as the clip's start. At 1.0 the jump
  // is then 0.5 s in, giving 500 + 0.5 * 100 = 550, while the fade still counts from 0 and is at
  // half.
  scene.set_time(0.5);
  scene.StartClip(jump);
  EXPECT_EQ(scene.playing_tracks(), 2u) << "the slide is replaced, the fade plays on";
  scene.AdvanceClips(1.0);
  EXPECT_FLOAT_EQ(panel.x, 550) << "the slide would have ended here at 100";
  EXPECT_FLOAT_EQ(panel.alpha, 0.5f);

  // A frame that jumps past the end still lands the property on the last key.
  scene.AdvanceClips(1.6);
  // The jump ran from 0.5 to 1.5, so at 1.6 its track is finished and dropped. The fade lasts
  // until 2 and is the one track left.
  EXPECT_FLOAT_EQ(panel.x, 600);
  EXPECT_EQ(scene.playing_tracks(), 1u);
  scene.AdvanceClips(9);
  EXPECT_FLOAT_EQ(panel.alpha, 0);
  EXPECT_EQ(scene.playing_tracks(), 0u);
}

TEST(SceneClips, ReplayingAClipRestartsItWithoutPilingUpDrivers) {
  Scene scene;
  Node& coin = scene.CreateNode("COIN", nullptr);
  Animator& player = coin.AddAnimator();
  player.clips.push_back(MakeClip("POP", {Line(coin, Property::kScale, {{0, 1}, {1, 3}})}));

  // Each start comes 0.01 s after the one before, well inside the 1 s clip, so the previous run is
  // still playing whenever Play is called. A start that only added a track would leave 100 of
  // them.
  for (int frame = 0; frame < 100; ++frame) {
    scene.set_time(frame * 0.01);
    player.Play("POP");
  }
  EXPECT_EQ(scene.playing_tracks(), 1u);
  // The last start was at 99 * 0.01 = 0.99, so 1.49 is 0.5 s in and the scale is 1 + 0.5 * 2 = 2.
  // Timed from the first start, the clip would already be over, at 3.
  scene.AdvanceClips(1.49);
  EXPECT_FLOAT_EQ(coin.scale, 2) << "timed from the last start, at 0.99";
}

TEST(SceneClips, EvaluateHoldsTheEndsAndEasesBetweenKeys) {
  Scene scene;
  Node& node = scene.CreateNode("", nullptr);
  struct Case {
    Easing easing;
    double elapsed;
    float expected;
  };
  // Keys from 1 s to 3 s, 10 to 30: before the first and after the last, the ends hold.
  const Case cases[] = {
      {Easing::kLinear, 0, 10},           {Easing::kLinear, 1, 10},
      {Easing::kLinear, 2, 20},           {Easing::kLinear, 3, 30},
      {Easing::kLinear, 50, 30},          {Easing::kEaseIn, 2, 15},
      {Easing::kEaseOut, 2, 25},          {Easing::kEaseInOut, 2, 20},
      {Easing::kEaseInOut, 1.5, 13.125f}, {Easing::kEaseInOut, 2.5, 26.875f},
  };
  // Elapsed time becomes a fraction t of the 2 s between the keys, which the easing bends before
  // it scales the 20 units of travel. At 2 s t is 0.5: ease-in gives 0.25, so 15, and ease-out
  // 0.75, so 25. At 1.5 s t is 0.25, and the expected ease-in-out value is 3t² - 2t³ = 0.15625, so
  // 10 + 3.125.
  for (const Case& c : cases) {
    const Track track = Line(node, Property::kX, {{1, 10}, {3, 30}}, c.easing);
    EXPECT_FLOAT_EQ(Evaluate(track, c.elapsed), c.expected)
        << "easing " << static_cast<int>(c.easing) << " at " << c.elapsed;
  }
  // Two keys at one time make a jump.
  const Track step = Line(node, Property::kX, {{0, 0}, {1, 0}, {1, 5}, {2, 5}});
  // Just before 1 the value lies between the two zero keys. At exactly 1 the later key of the pair
  // wins, and the zero-length span between them must not be used as a divisor.
  EXPECT_FLOAT_EQ(Evaluate(step, 0.999), 0);
  EXPECT_FLOAT_EQ(Evaluate(step, 1), 5);
}

TEST(SceneClips, HistoryKeepsTheLastSixteenOldestFirst) {
  Scene scene;
  Node& panel = scene.CreateNode("PANEL", nullptr);
  Animator& player = panel.AddAnimator();
  // The clips all drive the same property, so each Play replaces the track of the one before and a
  // single track is left at the end.
  for (int i = 0; i < 20; ++i) {
    player.clips.push_back(
        MakeClip("C" + std::to_string(i), {Line(panel, Property::kY, {{0, 0}, {1, 1}})}));
  }
  EXPECT_EQ(player.history_size(), 0u);
  EXPECT_EQ(player.last(), "");

  for (int i = 0; i < 3; ++i) player.Play("C" + std::to_string(i));
  EXPECT_EQ(player.history_size(), 3u);
  EXPECT_EQ(player.history(0), "C0");
  EXPECT_EQ(player.last(), "C2");

  for (int i = 3; i < 20; ++i) player.Play("C" + std::to_string(i));
  // This is an assertion that stops the test, since the loop below reads every slot. Twenty plays
  // into sixteen slots push out C0 to C3, so slot 0 holds C4 and slot 15 holds C19.
  ASSERT_EQ(player.history_size(), Animator::kHistory);
  for (std::size_t i = 0; i < Animator::kHistory; ++i) {
    EXPECT_EQ(player.history(i), "C" + std::to_string(i + 4));
  }
  EXPECT_EQ(player.last(), "C19");

  // C19's track is finished off first, so the zero count at the end shows that the unknown name
  // started nothing. It also must not enter the history or push out an older entry.
  scene.AdvanceClips(5);
  player.Play("NO_SUCH_CLIP");
  EXPECT_EQ(player.last(), "C19");
  EXPECT_EQ(player.history_size(), Animator::kHistory);
  EXPECT_EQ(scene.playing_tracks(), 0u);
}

TEST(SceneNodes, VisibleOnlyWhenItAndEveryParentAreActive) {
  Scene scene;
  Node& panel = scene.CreateNode("PANEL", nullptr);
  Node& row = scene.CreateNode("ROW", &panel);
  Node& price = scene.CreateNode("PRICE", &row);
  EXPECT_TRUE(price.Visible());

  panel.SetActive(false);
  // active() is the node's own switch and is untouched by its parents, while Visible() also
  // depends on the whole chain above. That is why turning the panel back on brings the row back
  // without setting it again.
  EXPECT_TRUE(price.active());
  EXPECT_FALSE(price.Visible());
  EXPECT_FALSE(row.Visible());

  panel.SetActive(true);
  price.SetActive(false);
  EXPECT_TRUE(row.Visible());
  EXPECT_FALSE(price.Visible());

  // The root counts as a parent too. Panel, row and price are all active by the check below, so
  // only the root can be hiding the price.
  scene.root().SetActive(false);
  price.SetActive(true);
  EXPECT_FALSE(price.Visible());
}

TEST(SceneNodes, NamedObjectsAreFoundAndListedInCreationOrder) {
  Scene scene;
  Node& b = scene.CreateNode("B", nullptr);
  Node& decoration = scene.CreateNode("", &b);
  Node& a = scene.CreateNode("A", &decoration);
  EXPECT_EQ(scene.Find("A"), &a);
  EXPECT_EQ(scene.Find("B"), &b);
  // An empty name means unnamed: the node can't be looked up and is left out of named(), yet it
  // still works as a parent, as A shows.
  EXPECT_EQ(scene.Find(""), nullptr);
  EXPECT_EQ(scene.named(), (std::vector<Node*>{&b, &a}));
  EXPECT_EQ(a.parent(), &decoration);
  EXPECT_EQ(scene.root().children(), std::vector<Node*>{&b});
  // Names are unique across the whole scene, not per parent: the first A sits under the
  // decoration, and this one would go under the root.
  EXPECT_THROW(scene.CreateNode("A", nullptr), std::logic_error);
}

TEST(SceneParts, FillIsClampedToZeroOne) {
  const struct {
    float in, out;
  } cases[] = {
      {0.25f, 0.25f},
      {-0.5f, 0},
      {1.5f, 1},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {-std::numeric_limits<float>::infinity(), 0},
      {std::numeric_limits<float>::infinity(), 1},
  };
  Scene scene;
  Image& bar = scene.CreateNode("BAR", nullptr).AddImage();
  for (const auto& c : cases) {
    // Starting from 0.5 makes each result come from its own input. Negative infinity follows NaN
    // and both give 0, so without the reset an ignored call would pass unnoticed.
    bar.SetFill(0.5f);
    bar.SetFill(c.in);
    EXPECT_EQ(bar.fill(), c.out) << "from " << c.in;
  }
}

TEST(SceneParts, OnlyRealChangesBumpTheRevision) {
  Scene scene;
  Node& node = scene.CreateNode("N", nullptr);
  Label& label = node.AddLabel();
  Image& image = scene.CreateNode("I", nullptr).AddImage();
  Button& button = node.AddButton();
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"text", [&] { label.SetText("1,234 $"); }},
      {"label colour", [&] { label.SetColor(kDoneColor); }},
      {"drawn", [&] { label.SetDrawn(false); }},
      {"image colour",
       [&] {
         image.SetColor(Rgba{1, 2, 3, 4});
       }},
      {"fill", [&] { image.SetFill(0.3f); }},
      {"fill clamped to what it is", [&] { image.SetFill(7); }},
      {"interactable", [&] { button.SetInteractable(false); }},
      {"active", [&] { node.SetActive(false); }},
      {"property", [&] { node.Set(Property::kScale, 1.5f); }},
  };
  // Each change runs twice: the first must raise the revision by exactly one, the second not at
  // all. Order matters for the fill cases: 0.3 comes first, so 7 is a real change to 1. The second
  // 7 must be compared after clamping, or it would count as new.
  for (const auto& c : cases) {
    const std::uint64_t before = scene.revision();
    c.change();
    EXPECT_EQ(scene.revision(), before + 1) << c.what;
    c.change();
    EXPECT_EQ(scene.revision(), before + 1) << c.what << " set again";
  }
  EXPECT_EQ(label.text(), "1,234 $");
}

// The game's shape: a 720-wide canvas written for 1280, allowed up to 1680; a pinned top bar, a
// panel stretched between it and a bottom navigation bar, and in the panel a list stretched with
// it and a button kept at its bottom.
struct Layout {
  Scene scene;
  Node* top;
  Node* panel;
  Node* list;
  Node* panel_button;
  Node* nav;
  Node* row;

  Layout() {
    scene.canvas_width = 720;
    scene.canvas_height = scene.layout_height = 1280;
    scene.max_height = 1680;
    top = &Add("TOP", nullptr, 0, 120, Anchor::kTop);
    // The written pieces meet exactly: the panel ends at 120 + 1060 = 1180, where the navigation
    // bar starts, and that bar ends at 1280. A child's y counts from its parent's top, so the
    // panel button ends at 960 + 100 = 1060, the panel's height.
    panel = &Add("PANEL", nullptr, 120, 1060, Anchor::kStretch);
    list = &Add("LIST", panel, 0, 900, Anchor::kStretch);
    list->AddScroll();
    for (int i = 0; i < 20; ++i) {
      // The pointer is overwritten on each turn and ends on ROW_19, at 1900. The rows make 2000
      // units of content, the figure the scroll checks use.
      row =
          &Add("ROW_" + std::to_string(i), list, 100.0f * static_cast<float>(i), 100, Anchor::kTop);
    }
    panel_button = &Add("PANEL_BUTTON", panel, 960, 100, Anchor::kBottom);
    nav = &Add("NAV", nullptr, 1180, 100, Anchor::kBottom);
  }
  Node& Add(std::string name, Node* parent, float y, float height, Anchor anchor) {
    Node& node = scene.CreateNode(std::move(name), parent);
    node.y = y;
    node.width = 720;
    node.height = height;
    node.anchor = anchor;
    return node;
  }
};

TEST(SceneAnchors, ObjectsFollowTheCanvasAcrossScreenShapes) {
  struct Case {
    const char* screen;
    float width, height;  // the screen's, in any unit
    float canvas;         // the canvas height it gets
  };
  // The expected canvas is 720 * height / width, held between 1280 and 1680. The tablet works out
  // at 960 and is raised to 1280; 1080 by 3000 gives 2000 and is cut to 1680.
  const Case cases[] = {
      {"16:9, as written", 1080, 1920, 1280},
      {"4:3 tablet, no shorter than written", 1536, 2048, 1280},
      {"landscape, the column at its written height", 1920, 1080, 1280},
      {"390x844 phone (19.5:9)", 390, 844, 720.0f * 844 / 390},
      {"20:9", 1080, 2400, 1600},
      {"21:9, the tallest", 1080, 2520, 1680},
      {"taller still, held at the tallest", 1080, 3000, 1680},
  };
  Layout layout;
  // Visited out of order and back, so every move is from one anchored state to another.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.screen);
      layout.scene.FitCanvas(c.height / c.width);
      // On the 20:9 screen this is 320: the panel becomes 1380 high and the list 1220, the button
      // moves to 1280 and the bar to 1500, and 2000 - 1220 leaves 780 to scroll.
      const float grow = c.canvas - 1280;
      EXPECT_FLOAT_EQ(layout.scene.canvas_height, c.canvas);
      EXPECT_EQ(layout.top->y, 0);
      EXPECT_EQ(layout.top->height, 120);
      EXPECT_FLOAT_EQ(layout.panel->height, 1060 + grow);
      EXPECT_FLOAT_EQ(layout.list->height, 900 + grow) << "a stretch inside a stretch";
      EXPECT_FLOAT_EQ(layout.panel_button->y, 960 + grow) << "at the bottom of its panel";
      EXPECT_FLOAT_EQ(layout.nav->y, 1180 + grow);
      EXPECT_FLOAT_EQ(layout.nav->y + layout.nav->height, layout.scene.canvas_height);
      EXPECT_EQ(layout.row->y, 1900) << "a list's rows keep their places in its content";
      EXPECT_FLOAT_EQ(layout.list->ScrollMax(), 2000 - (900 + grow));
    }
  }
}

TEST(SceneAnchors, ClipKeysAreWrittenForTheLayoutsOwnHeight) {
  Layout layout;
  layout.scene.FitCanvas(1600.0f / 720);
  // A clip that slides the navigation bar in from below to its written place, 1180.
  const Clip slide = MakeClip("SLIDE", {Line(*layout.nav, Property::kY, {{0, 1400}, {1, 1180}})});
  layout.scene.set_time(0);
  layout.scene.StartClip(slide);
  layout.scene.AdvanceClips(1);
  EXPECT_FLOAT_EQ(layout.nav->y, 1180 + 320) << "it lands at the bottom of the taller canvas";
  // Get gives back the written coordinate, without the 320 the anchor added, so a value read here
  // can be used as a clip key again.
  EXPECT_FLOAT_EQ(layout.nav->Get(Property::kY), 1180);
}

TEST(SceneAnchors, AFixedCanvasAndAListThatShrankKeepTheirPlaces) {
  Scene fixed;
  fixed.canvas_height = fixed.layout_height = fixed.max_height = 1280;
  EXPECT_FALSE(fixed.FitCanvas(2.0f)) << "without a max_height the canvas stays as written";
  EXPECT_FALSE(fixed.FitCanvas(NAN));
  EXPECT_EQ(fixed.canvas_height, 1280);

  // Scrolled to its end on a short canvas, the list on a taller one is at its new end.
  Layout layout;
  ScrollMotion& motion = *layout.list->Scroller();
  // The list is 900 high over 2000 of content, so the jump is cut to 1100.
  motion.JumpTo(5000);
  EXPECT_EQ(motion.offset(), 1100);
  layout.scene.FitCanvas(1680.0f / 720);
  // The list is now 1300 high and its end is at 700. The offset must be moved there at once and
  // not by a spring, which is why the motion is also expected to be resting.
  EXPECT_EQ(layout.list->scroll()->motion.offset(), 700);
  EXPECT_TRUE(layout.list->scroll()->motion.resting());
}

}  // namespace
}  // namespace outpost::engine
