#include "engine/render/draw_list.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/overlays.h"
#include "engine/render/text_layout.h"
#include "engine/render/text_widths.h"

namespace outpost::engine::render {
namespace {

// Every character half the font size wide, lines as tall as the font size.
class FixedMetrics final : public TextMetrics {
 public:
  float Width(std::string_view text, int px, bool) override {
    return static_cast<float>(text.size()) * static_cast<float>(px) / 2;
  }
  float LineHeight(int px, bool) override { return static_cast<float>(px); }
};

Node& Add(Scene& scene, const char* name, Node* parent, Rect r) {
  Node& node = scene.CreateNode(name, parent);
  node.x = r.x;
  node.y = r.y;
  node.width = r.w;
  node.height = r.h;
  return node;
}

Node& AddShape(Scene& scene, const char* name, Node* parent, Rect r, Rgba color = {}) {
  Node& node = Add(scene, name, parent, r);
  node.AddImage().SetColor(color);
  return node;
}

Node& AddButton(Scene& scene, const char* name, Node* parent, Rect r) {
  Node& node = AddShape(scene, name, parent, r);
  node.AddButton();
  return node;
}

Node& AddLabel(Scene& scene, const char* name, Node* parent, Rect r, std::string text,
               float size = 20, Align align = Align::kLeft) {
  Node& node = Add(scene, name, parent, r);
  Label& label = node.AddLabel();
  label.SetText(text);
  label.size = size;
  label.align = align;
  return node;
}

std::vector<const DrawCommand*> Tagged(const DrawList& list, std::string_view tag) {
  std::vector<const DrawCommand*> found;
  for (const DrawCommand& c : list.commands()) {
    if (c.tag == tag) found.push_back(&c);
  }
  return found;
}

const DrawCommand& Only(const DrawList& list, std::string_view tag) {
  auto found = Tagged(list, tag);
  EXPECT_EQ(found.size(), 1u) << tag;
  static const DrawCommand kNone;
  return found.empty() ? kNone : *found.front();
}

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_FLOAT_EQ(got.x, want.x) << what;
  EXPECT_FLOAT_EQ(got.y, want.y) << what;
  EXPECT_FLOAT_EQ(got.w, want.w) << what;
  EXPECT_FLOAT_EQ(got.h, want.h) << what;
}

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    scene.canvas_width = 100;
    scene.canvas_height = 200;
  }
  // The canvas at half size, centred in a 150 x 100 target: 50 units of letterbox each side.
  Viewport Half() const { return Viewport::Fit(100, 200, 150, 100); }

  Scene scene;
  FixedMetrics metrics;
  DrawList list;
};

TEST_F(RenderTest, ViewportKeepsTheAspectAndCentresTheCanvas) {
  const Viewport wide = Viewport::Fit(720, 1280, 1000, 1280);
  EXPECT_FLOAT_EQ(wide.scale, 1);
  ExpectRect(wide.Area(), {140, 0, 720, 1280}, "pillarbox");
  const Viewport tall = Viewport::Fit(720, 1280, 360, 1000);
  EXPECT_FLOAT_EQ(tall.scale, 0.5f);
  ExpectRect(tall.Area(), {0, 180, 360, 640}, "letterbox");
  EXPECT_FLOAT_EQ(tall.ToCanvasX(180), 360);
  EXPECT_FLOAT_EQ(tall.ToCanvasY(180), 0);
  // A band kept above: 720 x 1380 in all, in a 720 x 1380 target the canvas starts 100 down.
  const Viewport banded = Viewport::Fit(720, 1280, 720, 1380, 100);
  EXPECT_FLOAT_EQ(banded.scale, 1);
  ExpectRect(banded.Area(), {0, 100, 720, 1280}, "below the band");
}

TEST_F(RenderTest, ObjectsLandThroughTheirParentsOffsetsScaleAndAlpha) {
  Node& panel = AddShape(scene, "PANEL", nullptr, {10, 20, 80, 100}, {200, 100, 50, 200});
  panel.alpha = 0.5f;
  panel.scale = 0.5f;  // about its centre (50, 70)
  Node& row = AddShape(scene, "ROW", &panel, {20, 40, 40, 20});
  row.alpha = 0.5f;
  AddShape(scene, "DOT", &row, {0, 10, 4, 4});

  list.Build(scene, Half(), metrics);
  // The panel shrinks about its centre to 40 x 50 at (30, 45), then the viewport halves it.
  ExpectRect(Only(list, "PANEL").rect, {50 + 15, 22.5f, 20, 25}, "PANEL");
  ExpectRect(Only(list, "ROW").rect, {65 + 5, 22.5f + 10, 10, 5}, "ROW");
  ExpectRect(Only(list, "DOT").rect, {70, 32.5f + 2.5f, 1, 1}, "DOT");
  EXPECT_FLOAT_EQ(Only(list, "ROW").scale, 0.5f) << "textures are made at rest size";
  EXPECT_EQ(Only(list, "PANEL").color, (Rgba{200, 100, 50, 100}));
  EXPECT_EQ(Only(list, "ROW").color.a, 64) << "alpha multiplies down the tree";
  ExpectRect(CanvasRect(*scene.Find("DOT")), {40, 70, 2, 2}, "CanvasRect");
}

TEST_F(RenderTest, ArtWithAnAspectKeepsItsShapeInTheMiddleOfItsRect) {
  struct Case {
    Rect object;
    float aspect;
    Rect drawn;  // on the canvas: the viewport halves it below
  };
  const Case cases[] = {
      {{0, 0, 100, 30}, 0, {0, 0, 100, 30}},    // without one it fills the rect
      {{0, 0, 100, 50}, 2, {0, 0, 100, 50}},    // the rect's own shape
      {{0, 0, 100, 150}, 2, {0, 50, 100, 50}},  // taller: bands above and below
      {{10, 0, 80, 20}, 2, {30, 0, 40, 20}},    // wider: bands left and right
  };
  const char* names[] = {"ART_0", "ART_1", "ART_2", "ART_3"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Image& image = Add(scene, names[i], nullptr, cases[i].object).AddImage();
    image.art = "art/base/stage_1.svg";
    image.aspect = cases[i].aspect;
  }
  list.Build(scene, Half(), metrics);
  const Viewport v = Half();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Rect& d = cases[i].drawn;
    ExpectRect(Only(list, names[i]).rect,
               {v.x + v.scale * d.x, v.y + v.scale * d.y, v.scale * d.w, v.scale * d.h}, names[i]);
  }
}

TEST_F(RenderTest, OnlyWhatIsVisibleAndOnTheCanvasIsDrawn) {
  Node& hidden = AddShape(scene, "HIDDEN", nullptr, {0, 0, 50, 50});
  AddShape(scene, "UNDER_HIDDEN", &hidden, {0, 0, 10, 10});
  hidden.SetActive(false);
  Node& faded = AddShape(scene, "FADED", nullptr, {0, 0, 50, 50});
  AddShape(scene, "UNDER_FADED", &faded, {0, 0, 10, 10});
  faded.alpha = 0;
  Node& quiet = AddLabel(scene, "QUIET", nullptr, {0, 0, 50, 50}, "text");
  quiet.label()->SetDrawn(false);
  AddShape(scene, "UNDER_QUIET", &quiet, {0, 0, 10, 10});
  AddShape(scene, "PARKED", nullptr, {110, 0, 80, 80});  // waits off the canvas to slide in
  AddShape(scene, "EMPTY_BAR", nullptr, {0, 100, 80, 10}).image()->SetFill(0);
  AddShape(scene, "HALF_BAR", nullptr, {0, 120, 80, 10}).image()->SetFill(0.5f);

  list.Build(scene, Half(), metrics);
  for (const char* gone :
       {"HIDDEN", "UNDER_HIDDEN", "FADED", "UNDER_FADED", "QUIET", "PARKED", "EMPTY_BAR"}) {
    EXPECT_TRUE(Tagged(list, gone).empty()) << gone;
  }
  EXPECT_EQ(Tagged(list, "UNDER_QUIET").size(), 1u) << "a label not drawn still has children";
  const DrawCommand& bar = Only(list, "HALF_BAR");
  ExpectRect(bar.rect, {50, 60, 40, 5}, "the whole bar is laid out");
  ExpectRect(bar.clip, {50, 60, 20, 5}, "only its left half is drawn");
  ExpectRect(Only(list, "background").rect, Half().Area(), "the background fills the canvas");
}

TEST_F(RenderTest, SwitchedOffButtonsAreDimmedAndThePressedOneDarkened) {
  Node& off = AddButton(scene, "OFF", nullptr, {0, 0, 50, 50});
  off.image()->SetColor({200, 200, 200, 255});
  off.button()->SetInteractable(false);
  AddLabel(scene, "OFF_TEXT", &off, {0, 0, 50, 50}, "x").label()->SetColor({100, 100, 100, 255});
  Node& on = AddButton(scene, "ON", nullptr, {0, 60, 50, 50});
  on.image()->SetColor({200, 200, 200, 255});

  list.Build(scene, Half(), metrics);
  EXPECT_EQ(Only(list, "OFF").color, (Rgba{156, 156, 156, 128}));
  EXPECT_EQ(Only(list, "OFF_TEXT").color, (Rgba{78, 78, 78, 128})) << "its content dims too";
  EXPECT_EQ(Only(list, "ON").color, (Rgba{200, 200, 200, 255}));

  list.Build(scene, Half(), metrics, Look{&on});
  EXPECT_EQ(Only(list, "ON").color, (Rgba{156, 156, 156, 255}));
}

TEST_F(RenderTest, TextIsWrappedAlignedAndCentredInItsLabel) {
  // At half size a 20-unit font is 10 px: 5 px a character, 10 px a line.
  AddLabel(scene, "LEFT", nullptr, {0, 0, 160, 80}, "one two three four");
  AddLabel(scene, "CENTRE", nullptr, {0, 80, 200, 80}, "ab\ncdef", 20, Align::kCenter);
  AddLabel(scene, "RIGHT", nullptr, {0, 160, 200, 40}, "abc", 20, Align::kRight);
  scene.canvas_width = 200;
  const Viewport v = Viewport::Fit(200, 200, 100, 100);

  list.Build(scene, v, metrics);
  auto left = Tagged(list, "LEFT");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0]->text, "one two three");
  EXPECT_EQ(left[1]->text, "four");
  EXPECT_EQ(left[0]->font_px, 10);
  ExpectRect(left[0]->rect, {0, 10, 65, 10}, "two lines centred in 40 px");
  ExpectRect(left[1]->rect, {0, 20, 20, 10}, "second line");
  auto centre = Tagged(list, "CENTRE");
  ASSERT_EQ(centre.size(), 2u);
  ExpectRect(centre[0]->rect, {45, 50, 10, 10}, "a line break");
  ExpectRect(centre[1]->rect, {40, 60, 20, 10}, "centred");
  ExpectRect(Only(list, "RIGHT").rect, {85, 85, 15, 10}, "right-aligned");
}

TEST_F(RenderTest, AScalingClipScalesTheTextWithoutReflowingIt) {
  Node& label = AddLabel(scene, "POP", nullptr, {0, 0, 100, 40}, "aaaa bbbb", 20, Align::kCenter);
  list.Build(scene, Half(), metrics);
  auto rest = Tagged(list, "POP");
  ASSERT_EQ(rest.size(), 1u);
  const Rect at_rest = rest[0]->rect;

  label.scale = 2;
  list.Build(scene, Half(), metrics);
  auto popped = Tagged(list, "POP");
  ASSERT_EQ(popped.size(), 1u) << "the wrap is worked out at rest size";
  EXPECT_EQ(popped[0]->font_px, 10);
  EXPECT_FLOAT_EQ(popped[0]->scale, 2);
  EXPECT_FLOAT_EQ(popped[0]->rect.w, at_rest.w * 2);
  EXPECT_FLOAT_EQ(popped[0]->rect.x + popped[0]->rect.w / 2, at_rest.x + at_rest.w / 2);
}

TEST_F(RenderTest, DamageIsOnlyWhatChangedSinceTheLastPicture) {
  scene.canvas_width = 200;
  const Viewport v = Viewport::Fit(200, 200, 200, 200);
  const Rect whole{0, 0, 200, 200};
  Node& cash = AddLabel(scene, "CASH", nullptr, {10, 10, 100, 20}, "12", 20);
  Node& panel = AddShape(scene, "PANEL", nullptr, {0, 100, 200, 50});
  Damage damage;

  list.Build(scene, v, metrics);
  ExpectRect(damage.Update(list, whole), whole, "the first picture is drawn whole");
  list.Build(scene, v, metrics);
  EXPECT_TRUE(damage.Update(list, whole).Empty()) << "nothing changed";

  cash.label()->SetText("1234");  // 20 px wide, then 40, at (10, 10)
  list.Build(scene, v, metrics);
  ExpectRect(damage.Update(list, whole), {9, 9, 42, 22}, "the old and new text, a pixel around");

  list.Build(scene, v, metrics);
  list.AddText(v, {80, 70, 40, 20}, "+1", 20, true, Align::kCenter, {255, 255, 255, 255}, metrics,
               "FLOAT", {0, 0, 0, 255});
  const Rect risen = damage.Update(list, whole);
  EXPECT_FALSE(risen.Empty());
  EXPECT_LT(risen.w * risen.h, 200 * 200 / 4) << "an effect drawn on top costs its own area";
  list.Build(scene, v, metrics);
  ExpectRect(damage.Update(list, whole), risen, "and the same again when it has gone");

  // Changes far apart are separate areas; the part returned holds them all.
  Node& bottom = AddLabel(scene, "BOTTOM", nullptr, {10, 170, 100, 20}, "7", 20);
  list.Build(scene, v, metrics);
  damage.Invalidate();
  damage.Update(list, whole);
  cash.label()->SetText("12");
  bottom.label()->SetText("8");
  list.Build(scene, v, metrics);
  const Rect both = damage.Update(list, whole);
  ASSERT_EQ(damage.areas().size(), 2u);
  ExpectRect(damage.areas()[0], {9, 9, 42, 22}, "the top readout, old and new");
  ExpectRect(damage.areas()[1], {9, 169, 12, 22}, "the bottom one");
  ExpectRect(both, {9, 9, 42, 182}, "all of it");
  // Overlapping changes are one area.
  cash.label()->SetText("1234");
  cash.Set(Property::kY, 12);
  list.Build(scene, v, metrics);
  damage.Update(list, whole);
  ASSERT_EQ(damage.areas().size(), 1u);
  ExpectRect(damage.areas()[0], {9, 9, 42, 24}, "moved and grown");

  panel.SetActive(false);
  list.Build(scene, v, metrics);
  EXPECT_FALSE(damage.Update(list, whole).Empty());
  damage.Invalidate();
  ExpectRect(damage.Update(list, whole), whole, "a lost picture is drawn whole");
}

TEST_F(RenderTest, OnlyAChangeAPixelCanShowIsDamage) {
  scene.canvas_width = 200;
  // A third of a pixel per canvas unit less than whole, as on a phone: nothing lands on a
  // whole pixel by itself.
  const Viewport v = Viewport::Fit(200, 200, 300, 300);
  const Rect whole{0, 0, 300, 300};
  Node& bar = AddShape(scene, "BAR", nullptr, {10, 50, 100, 10});
  bar.image()->SetFill(0.5f);  // filled to 15 + 75 = 90 on the target
  Node& mover = AddShape(scene, "MOVER", nullptr, {10, 100, 20, 20});
  AddLabel(scene, "SIGN", &mover, {0, 0, 20, 20}, "ab", 10);
  Damage damage;
  list.Build(scene, v, metrics);
  damage.Update(list, whole);

  struct Case {
    const char* what;
    float fill;
    float mover_x;
    bool damaged;
  };
  const Case cases[] = {
      {"the bar filling by a tenth of a pixel", 0.5f + 0.1f / 150, 10, false},
      {"and by a third, still short of the next pixel's half", 0.5f + 0.4f / 150, 10, false},
      {"the bar's end passing a pixel's half", 0.5f + 0.6f / 150, 10, true},
      {"a clip moving a quarter of a pixel", 0.5f + 0.6f / 150, 10 + 0.25f / 1.5f, false},
      {"and on past the half", 0.5f + 0.6f / 150, 10 + 0.55f / 1.5f, true},
      {"a whole pixel back", 0.5f + 0.6f / 150, 10 - 0.45f / 1.5f, true},
      {"a bar emptying by a pixel", 0.5f - 1.0f / 150, 10 - 0.45f / 1.5f, true},
  };
  for (const Case& c : cases) {
    bar.image()->SetFill(c.fill);
    mover.x = c.mover_x;
    list.Build(scene, v, metrics);
    const Rect area = damage.Update(list, whole);
    EXPECT_EQ(!area.Empty(), c.damaged) << c.what;
    if (c.damaged) {
      EXPECT_LT(area.w * area.h, 300 * 300 / 8) << c.what << ": only its part";
    }
  }
  // What painters draw is on whole pixels too, so the pictures that damage calls the same are.
  const Rect filled = OnPixels(Only(list, "BAR").clip);
  EXPECT_EQ(filled.x + filled.w, 89);
  ExpectRect(OnPixels({10.4f, 9.6f, 20.2f, 0.3f}), {10, 10, 21, 0}, "edges to the nearest pixel");
}

// A bar creeping by a fraction of a pixel a frame (an event's, over half an hour) asks for a
// new picture only when its end moves to another pixel of the last one laid out; a bar no
// picture has drawn yet, or a full one starting to empty, asks at once.
TEST_F(RenderTest, ABarAsksForANewPictureOnlyWhenItsEndChangesPixel) {
  scene.canvas_width = 200;
  const Viewport v = Viewport::Fit(200, 200, 300, 300);
  Image& bar = *AddShape(scene, "BAR", nullptr, {10, 50, 100, 10}).image();
  Image& full = *AddShape(scene, "FULL", nullptr, {10, 80, 100, 10}).image();
  struct Case {
    const char* what;
    Image* image;
    float fill;
    bool asks;
  };
  const Case cases[] = {
      {"before any picture", &bar, 0.5f, true},
      {"the first picture laid out", nullptr, 0, false},
      {"a tenth of a pixel on", &bar, 0.5f + 0.1f / 150, false},
      {"short of the next pixel's half", &bar, 0.5f + 0.4f / 150, false},
      {"past it", &bar, 0.5f + 0.6f / 150, true},
      {"on again before a new picture", &bar, 0.5f + 0.61f / 150, true},
      {"a new picture laid out", nullptr, 0, false},
      {"within the new pixel", &bar, 0.5f + 0.9f / 150, false},
      {"emptying past the old one", &bar, 0.5f - 0.6f / 150, true},
      {"a full bar starting to empty", &full, 1 - 0.1f / 150, true},
      {"a picture laid out", nullptr, 0, false},
      {"and creeping on within its pixel", &full, 1 - 0.2f / 150, false},
      {"and then empty", &bar, 0, true},
  };
  for (const Case& c : cases) {
    const std::uint64_t before = scene.revision();
    if (c.image == nullptr) {
      list.Build(scene, v, metrics);
      continue;
    }
    c.image->SetFill(c.fill);
    EXPECT_EQ(c.image->fill(), c.fill) << c.what;
    EXPECT_EQ(scene.revision() != before, c.asks) << c.what;
  }
}

// What the screen does not show asks for no new picture when it changes: a readout and a bar
// on a panel moved off the canvas, a label switched off. What brings them back lays them out
// with what they hold by then.
TEST_F(RenderTest, ChangesOffTheScreenAskForNoNewPicture) {
  scene.canvas_width = 200;
  const Viewport v = Viewport::Fit(200, 200, 200, 200);
  Node& panel = Add(scene, "PANEL", nullptr, {0, 0, 200, 200});
  Label& clock = *AddLabel(scene, "CLOCK", &panel, {10, 10, 100, 20}, "4:44").label();
  Image& bar = *AddShape(scene, "BAR", &panel, {10, 50, 100, 10}).image();
  bar.SetFill(0.5f);
  struct Case {
    const char* what;
    std::function<void()> change;
    bool asks;
  };
  const Case cases[] = {
      {"on the screen, a new text", [&] { clock.SetText("4:43"); }, true},
      {"the panel moved off", [&] { panel.Set(Property::kX, 300); }, true},
      {"a new text", [&] { clock.SetText("4:42"); }, false},
      {"a new colour",
       [&] {
         clock.SetColor({1, 2, 3, 255});
       },
       false},
      {"the bar pixels on", [&] { bar.SetFill(0.6f); }, false},
      {"the panel back", [&] { panel.Set(Property::kX, 0); }, true},
      {"switched off", [&] { clock.SetDrawn(false); }, true},
      {"a new text while off", [&] { clock.SetText("4:41"); }, false},
      {"switched on", [&] { clock.SetDrawn(true); }, true},
  };
  for (const Case& c : cases) {
    list.Build(scene, v, metrics);
    if (panel.x > scene.canvas_width) {
      EXPECT_EQ(list.NextChangeAt(), ChangeSource::kNever) << "a bar off the screen is not watched";
    }
    const std::uint64_t before = scene.revision();
    c.change();
    EXPECT_EQ(scene.revision() != before, c.asks) << c.what;
    EXPECT_EQ(clock.Seen(), !Tagged(list, "CLOCK").empty()) << c.what;
  }
  list.Build(scene, v, metrics);
  EXPECT_EQ(Only(list, "CLOCK").text, "4:41");
  ExpectRect(Only(list, "BAR").clip, {10, 50, 60, 10}, "the bar as it filled meanwhile");
}

// A list brought up to date part by part holds what a whole new layout of the same scene holds,
// when a readout wraps to more lines or fewer, a text empties, a bar empties and fills again.
TEST(RenderPatchTest, ALayoutBroughtUpToDateIsAWholeNewLayout) {
  struct Parts {
    Scene scene;
    Label* top;
    Label* middle;
    Image* bar;
    Label* bottom;
    Parts() {
      scene.canvas_width = scene.canvas_height = 200;
      top = AddLabel(scene, "TOP", nullptr, {10, 10, 60, 40}, "12 $").label();
      middle = AddLabel(scene, "MIDDLE", nullptr, {10, 60, 60, 40}, "ok").label();
      bar = AddShape(scene, "BAR", nullptr, {10, 110, 100, 10}).image();
      bar->SetFill(0.5f);
      bottom = AddLabel(scene, "BOTTOM", nullptr, {10, 150, 100, 20}, "7").label();
    }
  };
  const std::function<void(Parts&)> changes[] = {
      [](Parts& p) { p.top->SetText("wraps to two lines"); },
      [](Parts& p) { p.middle->SetText(""); },
      [](Parts& p) { p.bar->SetFill(0); },
      [](Parts& p) {
        p.top->SetText("1");
        p.bottom->SetColor({9, 9, 9, 255});
      },
      [](Parts& p) {
        p.bar->SetFill(0.75f);
        p.middle->SetText("three short words");
      },
  };
  FixedMetrics metrics;
  const Viewport v = Viewport::Fit(200, 200, 200, 200);
  Parts kept;
  DrawList list;
  list.Build(kept.scene, v, metrics);
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    Parts whole;
    for (std::size_t j = 0; j <= i; ++j) changes[j](whole);
    changes[i](kept);
    const std::uint64_t pictures = kept.scene.pictures();
    list.Build(kept.scene, v, metrics);
    EXPECT_EQ(kept.scene.pictures(), pictures) << "change " << i << " brought up to date";
    DrawList fresh;
    fresh.Build(whole.scene, v, metrics);
    ASSERT_EQ(list.commands().size(), fresh.commands().size()) << "change " << i;
    for (std::size_t k = 0; k < fresh.commands().size(); ++k) {
      const DrawCommand& a = list.commands()[k];
      const DrawCommand& b = fresh.commands()[k];
      EXPECT_EQ(a.tag, b.tag) << "change " << i << ", command " << k;
      EXPECT_EQ(a.text, b.text) << "change " << i << ", command " << k;
      ExpectRect(a.rect, b.rect, std::string(a.tag));
      ExpectRect(a.clip, b.clip, std::string(a.tag));
      EXPECT_EQ(a.color, b.color) << "change " << i << ", command " << k;
    }
  }
}

// A list kept from one scene (a game started again) lays the next one out whole, whatever
// another list did with that scene meanwhile.
TEST(RenderPatchTest, AListNeverTakesAnotherScenesPictureForItsOwn) {
  FixedMetrics metrics;
  const Viewport v = Viewport::Fit(200, 200, 200, 200);
  Scene first, second;
  for (Scene* scene : {&first, &second}) scene->canvas_width = scene->canvas_height = 200;
  AddLabel(first, "OLD", nullptr, {10, 10, 100, 20}, "old");
  Label& label = *AddLabel(second, "NEW", nullptr, {10, 10, 100, 20}, "new").label();
  DrawList kept, other;
  kept.Build(first, v, metrics);
  other.Build(second, v, metrics);
  label.SetText("newer");
  kept.Build(second, v, metrics);
  ASSERT_EQ(Tagged(kept, "NEW").size(), 1u);
  EXPECT_EQ(Tagged(kept, "NEW")[0]->text, "newer");
  EXPECT_TRUE(Tagged(kept, "OLD").empty());
}

TEST(TextWidths, RemembersByTextSizeAndWeightWithinItsBound) {
  TextWidths widths(8);
  EXPECT_EQ(widths.Find("12.3K $", 20, false), nullptr);
  widths.Remember("12.3K $", 20, false, 70);
  widths.Remember("12.3K $", 20, true, 75);
  widths.Remember("12.3K $", 24, false, 84);
  ASSERT_NE(widths.Find("12.3K $", 20, false), nullptr);
  EXPECT_EQ(*widths.Find("12.3K $", 20, false), 70);
  EXPECT_EQ(*widths.Find("12.3K $", 20, true), 75);
  EXPECT_EQ(*widths.Find("12.3K $", 24, false), 84);
  EXPECT_EQ(widths.Find("12.4K $", 20, false), nullptr);
  widths.Remember("12.3K $", 20, false, 71);  // measured again: the newer width
  EXPECT_EQ(*widths.Find("12.3K $", 20, false), 71);

  // A readout ticking for a day: the cache stays its size, and what is in use stays in it.
  const std::string kept = "a text in use every frame, longer than a short string's buffer";
  widths.Remember(kept, 20, false, 1);
  int lost = 0;
  for (int i = 0; i < 10000; ++i) {
    widths.Remember(std::to_string(i) + " $", 20, false, static_cast<float>(i));
    EXPECT_EQ(*widths.Find(std::to_string(i) + " $", 20, false), static_cast<float>(i));
    lost += widths.Find(kept, 20, false) == nullptr;
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(widths.capacity(), 8u);
  int found = 0;
  for (int i = 0; i < 10000; ++i)
    found += widths.Find(std::to_string(i) + " $", 20, false) != nullptr;
  EXPECT_LE(found, 8);
}

TEST(WrapText, BreaksAtSpacesAndKeepsLongWordsWhole) {
  FixedMetrics metrics;  // 10 px a character at 20 px
  struct Case {
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"short", 100, {"short"}},         {"aaa bbb ccc", 70, {"aaa bbb", "ccc"}},
      {"aaa   bbb", 40, {"aaa", "bbb"}}, {"unbreakable word", 50, {"unbreakable", "word"}},
      {"a\n\nb", 100, {"a", "", "b"}},   {"no limit at all here", 0, {"no limit at all here"}},
      {" padded ", 100, {"padded"}},
  };
  std::vector<std::string_view> lines;
  for (const Case& c : cases) {
    WrapText(c.text, c.width, 20, false, metrics, lines);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines) << c.text;
  }
}

TEST_F(RenderTest, ATapReachesTheTopmostVisibleButtonUnderIt) {
  Node& back = AddButton(scene, "BACK", nullptr, {0, 0, 100, 100});
  Node& front = AddButton(scene, "FRONT", nullptr, {0, 0, 50, 50});
  Node& icon_button = AddButton(scene, "ICON_BUTTON", nullptr, {60, 0, 40, 40});
  AddShape(scene, "ICON", &icon_button, {10, 10, 20, 20});
  Node& hidden = AddButton(scene, "HIDDEN", nullptr, {0, 50, 50, 50});
  hidden.SetActive(false);
  Node& off = AddButton(scene, "OFF", nullptr, {50, 50, 50, 20});
  off.button()->SetInteractable(false);
  Node& glass = AddShape(scene, "GLASS", nullptr, {50, 80, 50, 20});
  glass.alpha = 0;
  AddButton(scene, "PARKED", nullptr, {100, 0, 50, 50});
  Node& dimmer = AddShape(scene, "DIMMER", nullptr, {0, 150, 100, 50}, {0, 0, 0, 160});
  (void)back;
  (void)front;
  (void)dimmer;
  Node& grown = AddButton(scene, "GROWN", nullptr, {0, 110, 20, 20});
  grown.scale = 2;  // covers (-10, 100) to (30, 140)

  struct Case {
    float x, y;
    const char* want;  // null: nothing is tapped
  };
  const Case cases[] = {
      {10, 10, "FRONT"},                            // over BACK
      {55, 45, "BACK"},   {70, 20, "ICON_BUTTON"},  // on the icon inside it
      {10, 60, "BACK"},                             // the hidden button takes nothing
      {60, 60, nullptr},                            // a switched-off button on top holds the tap
      {60, 90, "BACK"},                             // a fully transparent object takes nothing
      {25, 135, "GROWN"},                           // scaled about its centre
      {50, 170, nullptr},                           // a dimming panel keeps taps from the game
      {120, 10, nullptr},                           // off the canvas
      {-5, 10, nullptr},
  };
  for (const Case& c : cases) {
    Node* hit = HitTest(scene, c.x, c.y);
    EXPECT_EQ(hit == nullptr ? std::string("nothing") : hit->name(),
              c.want == nullptr ? std::string("nothing") : std::string(c.want))
        << "at " << c.x << ", " << c.y;
  }
}

// A list 100 tall at y 50 on the canvas, with ten rows 40 tall and a button in each: 400 of
// content, scrolled 30 down.
class ScrollListTest : public RenderTest {
 protected:
  ScrollListTest() {
    Node& list_node = Add(scene, "LIST", nullptr, {0, 50, 100, 100});
    list_node.AddScroll();
    for (int i = 0; i < 10; ++i) {
      Node& row = AddButton(scene, ("ROW_" + std::to_string(i)).c_str(), &list_node,
                            {0, 40.0f * static_cast<float>(i), 100, 40});
      AddLabel(scene, ("ROW_TEXT_" + std::to_string(i)).c_str(), &row, {0, 0, 100, 40}, "row");
    }
    AddButton(scene, "BELOW", nullptr, {0, 150, 100, 50});
    Node* node = scene.Find("LIST");
    node->Scroller()->JumpTo(30);
  }
  Viewport Whole() const { return Viewport::Fit(100, 200, 100, 200); }
};

TEST_F(ScrollListTest, TheContentMovesUpByTheOffsetAndShowsOnlyInTheFrame) {
  list.Build(scene, Whole(), metrics);
  // Rows 0 to 3 reach into the frame (content 30 to 130); the rest are left out.
  for (int i = 0; i < 10; ++i) {
    const std::string row = "ROW_" + std::to_string(i);
    const auto drawn = Tagged(list, row);
    const auto text = Tagged(list, "ROW_TEXT_" + std::to_string(i));
    if (i <= 3) {
      ASSERT_EQ(drawn.size(), 1u) << row;
      const Rect at{0, 50 + 40.0f * static_cast<float>(i) - 30, 100, 40};
      ExpectRect(drawn[0]->rect, at, row);
      ExpectRect(drawn[0]->clip, at.Intersect({0, 50, 100, 100}), row + " is cut to the frame");
      // A line of text 20 tall in the middle of its row: rows 0 and 3 have theirs outside.
      EXPECT_EQ(text.size(), i == 1 || i == 2 ? 1u : 0u) << row;
    } else {
      EXPECT_TRUE(drawn.empty()) << row;
      EXPECT_TRUE(text.empty()) << row << "'s text is not even laid out";
    }
  }
  ExpectRect(Only(list, "ROW_TEXT_1").clip, {0, 50, 100, 100}, "texts are cut too");
  ExpectRect(CanvasRect(*scene.Find("ROW_2")), {0, 100, 100, 40}, "CanvasRect scrolls too");
  EXPECT_TRUE(Tagged(list, DrawList::kIndicatorTag).empty()) << "no indicator at rest";
  ExpectRect(Only(list, "BELOW").clip, {0, 150, 100, 50}, "what follows the list is not cut");
}

TEST_F(ScrollListTest, AMovingListShowsAThinIndicatorAndARestingOneNothingNew) {
  Node& node = *scene.Find("LIST");
  node.Scroller()->Fling(400);
  scene.StepScrolls(0.1);
  list.Build(scene, Whole(), metrics);
  const DrawCommand& bar = Only(list, DrawList::kIndicatorTag);
  EXPECT_LT(bar.rect.w, 10);
  EXPECT_GT(bar.rect.x, 85) << "at the right edge";
  // The frame's share of the content would be 25, too short to see: it is kept at 48.
  EXPECT_NEAR(bar.rect.h, 48, 1e-3);
  EXPECT_GE(bar.rect.y, 50);
  EXPECT_LE(bar.rect.y + bar.rect.h, 150);

  // Let it stop: after the last change, nothing differs from one picture to the next.
  for (int i = 0; i < 600; ++i) scene.StepScrolls(1.0 / 60);
  EXPECT_TRUE(node.scroll()->motion.resting());
  Damage damage;
  list.Build(scene, Whole(), metrics);
  damage.Update(list, Whole().Area());
  const std::uint64_t revision = scene.revision();
  for (int i = 0; i < 60; ++i) scene.StepScrolls(1.0 / 60);
  EXPECT_EQ(scene.revision(), revision) << "a list at rest touches nothing";
  list.Build(scene, Whole(), metrics);
  EXPECT_TRUE(damage.Update(list, Whole().Area()).Empty());
  EXPECT_TRUE(Tagged(list, DrawList::kIndicatorTag).empty());
}

TEST_F(ScrollListTest, TapsReachTheContentOnlyInsideTheFrame) {
  struct Case {
    float x, y;
    const char* tap;     // null: nothing is tapped
    const char* scroll;  // null: no list takes a drag there
  };
  const Case cases[] = {
      {50, 55, "ROW_0", "LIST"},    // content 35
      {50, 95, "ROW_1", "LIST"},    // content 75
      {50, 145, "ROW_3", "LIST"},   // content 125, the frame's last units
      {50, 160, "BELOW", nullptr},  // row 4 lies under BELOW, outside the frame
      {50, 45, nullptr, nullptr},   // above the frame, where row 0's top was scrolled away
  };
  for (const Case& c : cases) {
    Node* hit = HitTest(scene, c.x, c.y);
    EXPECT_EQ(hit == nullptr ? "nothing" : hit->name(), c.tap == nullptr ? "nothing" : c.tap)
        << "tap at " << c.y;
    Node* list_node = ScrollAt(scene, c.x, c.y);
    EXPECT_EQ(list_node == nullptr ? "nothing" : list_node->name(),
              c.scroll == nullptr ? "nothing" : c.scroll)
        << "drag at " << c.y;
  }
  // A panel over the list keeps drags from it as it keeps taps.
  AddShape(scene, "COVER", nullptr, {0, 0, 100, 200}, {0, 0, 0, 200});
  EXPECT_EQ(ScrollAt(scene, 50, 95), nullptr);
  EXPECT_EQ(HitTest(scene, 50, 95), nullptr);
}

TEST(AdLayer, DrawsTheBannerAboveTheGameAndFullScreenAdsOverEverything) {
  FixedMetrics metrics;
  DrawList list;
  const AdOverlay none{AdOverlay::Kind::kNone, 0, true};
  const Viewport v = Viewport::Fit(720, 1280, 720, 1380, AdLayer::TopBand(none));
  AdLayer layer;

  layer.AddTo(list, v, metrics, none);
  ASSERT_FALSE(Tagged(list, "AD_BANNER").empty());
  ExpectRect(Tagged(list, "AD_BANNER").front()->rect, {0, 0, 720, 100}, "the banner's own strip");
  EXPECT_TRUE(Tagged(list, "AD_SCREEN").empty());

  list.Clear();
  const AdOverlay interstitial{AdOverlay::Kind::kInterstitial, 3, true};
  layer.AddTo(list, v, metrics, interstitial);
  ExpectRect(Tagged(list, "AD_SCREEN").front()->rect, {0, 0, 720, 1380}, "the whole screen");
  ASSERT_FALSE(Tagged(list, "AD_CLOSE").empty());
  // The control is hit where it is drawn: its canvas rect lands on its drawn rect.
  const Rect close = AdLayer::CloseButton(interstitial);
  ExpectRect(
      Tagged(list, "AD_CLOSE").front()->rect,
      {v.x + v.scale * close.x, v.y + v.scale * close.y, v.scale * close.w, v.scale * close.h},
      "close control");
  EXPECT_TRUE(AdLayer::Covers(interstitial));
  EXPECT_FALSE(AdLayer::Covers(none));

  list.Clear();
  layer.AddTo(list, v, metrics, {AdOverlay::Kind::kRewardedVideo, 14.2, true});
  auto countdown = Tagged(list, "AD_COUNTDOWN");
  ASSERT_EQ(countdown.size(), 2u);
  EXPECT_EQ(countdown[1]->text, "15") << "whole seconds, rounded up";
  EXPECT_TRUE(Tagged(list, "AD_CLOSE").empty()) << "a rewarded video cannot be closed";
  EXPECT_EQ(AdLayer::SecondsShown({AdOverlay::Kind::kRewardedVideo, 0, false}), 0);
  EXPECT_FALSE(AdLayer::Differs({AdOverlay::Kind::kRewardedVideo, 14.2, true},
                                {AdOverlay::Kind::kRewardedVideo, 14.9, true}))
      << "the same second on the countdown needs no new picture";
}

}  // namespace
}  // namespace outpost::engine::render
