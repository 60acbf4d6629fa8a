/*
 * Exercises the scene loader from JSON text to live objects: a fixture registers two small
 * components, feeds scenes to the loader, and checks either the finished tree or the list of
 * problems. One sound scene is the base for much of it: it is loaded whole, written to disk,
 * patched with one fault at a time, and split into a main file and a part. A successful load is
 * judged by the nodes, clips, actions and effects built and by the values and pointers written
 * into the components. A failed load is judged by the file, path and wording of its problems, and
 * by the components still holding their defaults. The component schemas, the sound scene and the
 * expected paths depend on each other, so a change to one usually needs a change in the others.
 */
#include "engine/scene_loader.h"

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/temp_folder.h"

namespace outpost::engine {
namespace {

namespace fs = std::filesystem;

// The smaller of the two components: one number and no host. Its entry in the scene therefore has
// no "on", and the registry keeps a null host for it after a sound load. It also serves as the
// target of Clicker's EVENT reference.
class Event final : public Component {
 public:
  // Scenes refer to the component by this text: as the key under "components", as the value of a
  // reference field, and as the prefix of an action such as "Clicker.CLICK".
  static constexpr std::string_view kTypeName = "Event";
  std::string_view TypeName() const override { return kTypeName; }
  // The scene key is spelled like the member, so renaming LEVEL also means renaming the key under
  // the Event entry's "fields" in the scenes below.
  void Describe(Schema& schema) override { schema.Int(OUTPOST_FIELD(LEVEL)); }

  // Starts at -1 while the scenes give 3 or 4, so a test can tell a value that was written from
  // one that was left alone.
  std::int32_t LEVEL = -1;
};

// Clips that the object named by the PANEL field has to own. Removing HIDE from that object is
// reported against the field, not against the object: "object PANEL has no clip HIDE, which field
// Clicker.PANEL plays".
constexpr std::string_view kPanelClips[] = {"SHOW", "HIDE"};
// Clip required of the object named by "on". It is kept apart from the panel's clips because a
// lack of it is reported at /components/Clicker/on and not at a field.
constexpr std::string_view kHostClips[] = {"POP"};

// Declares one or more fields of each kind the loader can bind, two operations and a required
// host, so a single component reaches the number, flag, text, object, label, image, reference and
// action paths.
class Clicker final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Clicker";
  std::string_view TypeName() const override { return kTypeName; }
  // Tells the loader what the scene has to supply and what each value must be. A field declared
  // here without an entry in "fields" is a problem ("field Clicker.CASH is not set"), unless the
  // component sets it itself, so adding a field here means adding it to the sound scene too.
  void Describe(Schema& schema) override {
    schema.Int(OUTPOST_FIELD(CASH));
    schema.Float(OUTPOST_FIELD(RATE));
    schema.Bool(OUTPOST_FIELD(FAST));
    // Marked as set by the component: the scene may leave it out, and giving it a value is a
    // fault. FAST above is the same type without the mark, so the scene has to set it.
    schema.Bool(OUTPOST_FIELD(READY), Origin::kComponent);
    // Text needs no origin mark to belong to the component: the sound scene omits CASH_LINE
    // without complaint, and setting it is reported as "set by the component".
    schema.Text(OUTPOST_FIELD(CASH_LINE));
    // The empty braces ask for no extra parts such as a button; the list after them names the
    // clips. An object with no clips at all gives one problem, "has no clips", and not one for
    // each missing name.
    schema.Object(OUTPOST_FIELD(PANEL), {}, kPanelClips);
    schema.Object(OUTPOST_FIELD(BUY), Needs{.button = true});
    // The scene value is an object's name, but what gets stored is the label on that object, so
    // naming an object without one is a fault. The image field below works the same way.
    schema.Label(OUTPOST_FIELD(CASH_TEXT));
    schema.Image(OUTPOST_FIELD(BAR));
    // Takes the name of a component, not of an object. The named component must also be of type
    // Event: naming "Clicker" is refused even though such a component exists.
    schema.Ref(OUTPOST_FIELD(EVENT));
    schema.Op<&Clicker::CLICK>("CLICK");
    // Binds a fixed argument to the operation's name, so the action "Clicker.PICK_2" carries no
    // argument in the scene and still ends up calling Pick(2).
    schema.Op<&Clicker::Pick>("PICK_2", 2);
    // With the host required, leaving "on" out of the Clicker entry is reported at
    // /components/Clicker, while a wrong name or a missing clip is reported at its "on" key.
    schema.Host({.required = true, .clips = kHostClips});
  }
  // Counts calls instead of setting a flag, so the test can see that the action ran exactly once.
  void CLICK() { ++clicks; }
  void Pick(int n) { picked = n; }

  // The defaults differ from what the sound scene gives for the fields it sets: -1 against 5, -1
  // against 1.5, false against true, null against an object. Tests of failed loads rely on this to
  // show that nothing was written.
  std::int32_t CASH = -1;
  float RATE = -1;
  bool FAST = false;
  bool READY = false;
  // Neither empty nor a likely scene value, so the check after a sound load shows that the loader
  // leaves a component's own text as it was.
  std::string CASH_LINE = "untouched";
  UiObject* PANEL = nullptr;
  UiObject* BUY = nullptr;
  TextLabel* CASH_TEXT = nullptr;
  UiImage* BAR = nullptr;
  Event* EVENT = nullptr;
  int clicks = 0;
  int picked = 0;
};

// Every kind of thing the loader reads, once; the broken scenes below are this with one fault.
constexpr const char* kSoundScene = R"({
  // comments are allowed
  "canvas": { "width": 360, "height": 640, "max_height": 800, "background": [1, 2, 3] },
  "templates": {
    "ROW": {
      "params": ["ITEM", "Y"],
      "object": {
        "name": "${ITEM}_ROW", "rect": [0, "${Y}", 300, 40],
        "children": [ { "use": "PRICE", "with": { "ITEM": "${ITEM}" } } ]
      }
    },
    "PRICE": {
      "params": ["ITEM"],
      "object": { "name": "${ITEM}_PRICE", "label": { "text": "${ITEM} costs 5", "align": "left" } }
    }
  },
  "objects": [
    { "name": "CASH_TEXT", "rect": [10, 20, 200, 50],
      "label": { "text": "0", "size": 40, "color": [230, 0, 0], "align": "right", "bold": true } },
    { "name": "BAR",
      "image": { "art": "art/coin.svg", "color": [0, 0, 255, 128], "fill": 0.5, "radius": 8 } },
    { "name": "PANEL", "active": false, "scale": 2, "alpha": 0.5, "anchor": "stretch",
      "scroll": { "padding": 12 },
      "clips": {
        "SHOW": { "tracks": [
          { "property": "alpha", "keys": [[0, 0], [0.5, 1]] },
          { "target": "BAR", "property": "y", "easing": "ease-out", "keys": [[0, 0], [0.25, 10]] } ] },
        "HIDE": { "tracks": [ { "property": "alpha", "keys": [[0, 1], [0.3, 0]] } ] }
      },
      "children": [
        { "name": "BUY", "button": { "interactable": false, "actions": [
          "Clicker.CLICK", "Clicker.PICK_2", "show HOST", "hide BAR", "play PANEL SHOW" ] } },
        { "use": "ROW", "with": { "ITEM": "GUARD", "Y": 140 } }
      ] },
    { "name": "HOST", "anchor": "bottom", "clips": { "POP": { "tracks": [] } } },
    { "rect": [0, 0, 1, 1] }
  ],
  "effects": {
    "BURST": { "particles": { "count": 6, "speed": 300, "spread": 90, "direction": -90,
      "gravity": 900, "life": 0.5, "size": 12, "image": "art/coin.svg",
      "colors": [[0, [255, 255, 255]], [1, [255, 255, 255, 0]]] } },
    "RISE": {
      "text": { "size": 30, "bold": false, "outline": [0, 0, 0] },
      "crowd": { "seconds": 0.3, "step": 40, "most": 2 },
      "tweens": [
        { "property": "offset", "easing": "ease-out", "keys": [[0, [0, 0]], [0.8, [0, -100]]] },
        { "property": "path", "keys": [[0, 0]] },
        { "property": "scale", "keys": [[0, 1], [0.2, 2]] },
        { "property": "color", "keys": [[0, [255, 0, 0]], [0.6, [255, 0, 0, 0]]] } ] }
  },
  "components": {
    "Clicker": { "on": "HOST", "fields": {
      "CASH": 5, "RATE": 1.5, "FAST": true, "PANEL": "PANEL", "BUY": "BUY",
      "CASH_TEXT": "CASH_TEXT", "BAR": "BAR", "EVENT": "Event" } },
    "Event": { "fields": { "LEVEL": 3 } }
  }
})";

// Joins the problems one to a line, for use as a failure message: when a count or an ok() check
// fails, the output shows what the loader reported. An empty list gives an empty string.
std::string Describe(const std::vector<Problem>& problems) {
  std::string out;
  for (const Problem& p : problems) out += "\n  " + p.ToString();
  return out;
}

// Each test gets a new fixture, hence its own folder, components and registry. Within one test
// they are shared by every Load call, so values bound by an earlier successful load are still in
// the components when a later one runs.
class SceneLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loader checks that art files exist, so the one file the sound scene names has to be
    // there before any load. The content hardly matters here; the path does.
    fs::create_directories(dir_ / "art");
    std::ofstream(dir_ / "art" / "coin.svg") << "<svg/>";
    // Both components must be registered before a load. The scene and the registry are matched
    // both ways: an entry with no registered component is a fault, and so is a registered
    // component with no entry.
    registry_.Add(clicker_);
    registry_.Add(event_);
  }
  // Loads from memory: "scene.json" is just the name that problems carry, and no file of that name
  // needs to exist. The folder does matter, since art and included parts are looked up from dir_.
  LoadResult Load(const std::string& text) {
    return LoadSceneText(text, "scene.json", dir_, registry_);
  }

  // Declaration order matters here. dir_ is initialised from folder_, so folder_ has to come
  // first; the registry comes after the components it is given, so it is destroyed before them.
  testing::TempFolder folder_{"outpost-scene"};
  const fs::path dir_ = folder_.path();
  Clicker clicker_;
  Event event_;
  Registry registry_;
};

// Walks the sound scene from top to bottom: canvas, tree, parts of nodes, clips, button actions,
// templates, component fields, effects. ASSERT is used where a later line would dereference or
// index what is being checked, EXPECT elsewhere.
TEST_F(SceneLoaderTest, SoundSceneBuildsTheTreeAndWiresTheComponents) {
  LoadResult result = Load(kSoundScene);
  ASSERT_TRUE(result.ok()) << Describe(result.problems);
  ASSERT_NE(result.scene, nullptr);
  Scene& scene = *result.scene;

  EXPECT_EQ(scene.canvas_width, 360);
  EXPECT_EQ(scene.canvas_height, 640);
  // The layout height starts at the canvas height of 640, not at the permitted maximum of 800.
  EXPECT_EQ(scene.layout_height, 640);
  EXPECT_EQ(scene.max_height, 800);
  // The scene gives three channels, [1, 2, 3]; a missing fourth becomes 255, fully opaque.
  EXPECT_EQ(scene.background, (Rgba{1, 2, 3, 255}));

  // Named nodes come in document order, a parent before its children, with template instances
  // expanded in place. GUARD_ROW and GUARD_PRICE therefore follow BUY and precede HOST, and the
  // last object, which has no name, is absent.
  std::vector<std::string> names;
  for (Node* n : scene.named()) names.push_back(n->name());
  EXPECT_EQ(names, (std::vector<std::string>{"CASH_TEXT", "BAR", "PANEL", "BUY", "GUARD_ROW",
                                             "GUARD_PRICE", "HOST"}));
  // Top-level objects alone: CASH_TEXT, BAR, PANEL, HOST and the unnamed one at index 4. BUY and
  // the row hang under PANEL.
  ASSERT_EQ(scene.root().children().size(), 5u);
  EXPECT_EQ(scene.root().children()[4]->width, 1) << "an unnamed decoration";

  Node& cash = *scene.Find("CASH_TEXT");
  EXPECT_EQ((std::vector<float>{cash.x, cash.y, cash.width, cash.height}),
            (std::vector<float>{10, 20, 200, 50}));
  ASSERT_NE(cash.label(), nullptr);
  EXPECT_EQ(cash.label()->text(), "0");
  EXPECT_EQ(cash.label()->size, 40);
  EXPECT_EQ(cash.label()->color(), (Rgba{230, 0, 0, 255}));
  EXPECT_EQ(cash.label()->align, Align::kRight);
  EXPECT_TRUE(cash.label()->bold);
  EXPECT_TRUE(cash.label()->drawn());

  Node& bar = *scene.Find("BAR");
  ASSERT_NE(bar.image(), nullptr);
  EXPECT_EQ(bar.image()->art, "art/coin.svg");
  EXPECT_EQ(bar.image()->color(), (Rgba{0, 0, 255, 128}));
  // Exact comparison of floats is sound here because 0.5 has an exact binary form; the same goes
  // for the 1.5 checked further down.
  EXPECT_EQ(bar.image()->fill(), 0.5f);
  EXPECT_EQ(bar.image()->corner_radius, 8);

  Node& panel = *scene.Find("PANEL");
  EXPECT_FALSE(panel.active());
  EXPECT_EQ(panel.anchor, Anchor::kStretch);
  ASSERT_NE(panel.scroll(), nullptr);
  EXPECT_EQ(panel.scroll()->padding, 12);
  // The scene also keeps its scrolling nodes in a list, which has to hold the very node found by
  // name.
  EXPECT_EQ(scene.scrolls(), std::vector<Node*>{&panel});
  EXPECT_EQ(scene.Find("HOST")->anchor, Anchor::kBottom);
  EXPECT_EQ(cash.anchor, Anchor::kTop) << "the default";
  EXPECT_EQ(cash.scroll(), nullptr);
  EXPECT_EQ(panel.scale, 2);
  EXPECT_EQ(panel.alpha, 0.5f);
  ASSERT_NE(panel.animator(), nullptr);
  const Clip* show = panel.animator()->Find("SHOW");
  ASSERT_NE(show, nullptr);
  // A clip lasts until the latest key of any of its tracks: the alpha track ends at 0.5 s and the
  // y track at 0.25 s, so SHOW is 0.5 s long.
  EXPECT_EQ(show->length, 0.5f);
  ASSERT_EQ(show->tracks.size(), 2u);
  EXPECT_EQ(show->tracks[0].target, &panel) << "a track animates its own object by default";
  EXPECT_EQ(show->tracks[0].property, Property::kAlpha);
  // This track sits in PANEL's clip but names BAR, so the target is found by name across the scene
  // and need not be a child of the clip's owner.
  EXPECT_EQ(show->tracks[1].target, &bar);
  EXPECT_EQ(show->tracks[1].easing, Easing::kEaseOut);

  Node& buy = *scene.Find("BUY");
  ASSERT_NE(buy.button(), nullptr);
  EXPECT_FALSE(buy.button()->interactable());
  const auto& actions = buy.button()->actions;
  ASSERT_EQ(actions.size(), 5u);
  // The first two actions call component operations; the other three carry nodes and are checked
  // below. Invoking them with the stored component and argument is what a press would need: CLICK
  // raises clicks from 0 to 1, and PICK_2 passes its bound 2 on to Pick.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(actions[i].kind, Action::Kind::kOperation);
    EXPECT_EQ(actions[i].component, &clicker_);
    actions[i].operation->invoke(*actions[i].component, actions[i].operation->arg);
  }
  EXPECT_EQ(clicker_.clicks, 1);
  EXPECT_EQ(clicker_.picked, 2);
  EXPECT_EQ(actions[2].kind, Action::Kind::kShow);
  // BUY is read before HOST exists, so action targets can't be resolved while the objects are
  // still being read.
  EXPECT_EQ(actions[2].node, scene.Find("HOST")) << "named further down the file";
  EXPECT_EQ(actions[3].kind, Action::Kind::kHide);
  EXPECT_EQ(actions[3].node, &bar);
  EXPECT_EQ(actions[4].kind, Action::Kind::kPlay);
  EXPECT_EQ(actions[4].node, &panel);
  // The play action holds the clip itself, the same pointer the panel's animator returns, so no
  // lookup by name is left for later.
  EXPECT_EQ(actions[4].clip, show);

  Node& row = *scene.Find("GUARD_ROW");
  EXPECT_EQ(row.parent(), &panel);
  // When "${Y}" is the whole string, the parameter keeps its JSON type, so 140 arrives as a number
  // and fits in the rect. Inside longer text, as in "${ITEM} costs 5", the value is spliced in as
  // characters.
  EXPECT_EQ(row.y, 140) << "a whole \"${Y}\" stands for the number";
  Node& price = *scene.Find("GUARD_PRICE");
  // ROW passes its own ITEM on to PRICE, so "GUARD" travels through two templates before it
  // becomes part of this name.
  EXPECT_EQ(price.parent(), &row);
  ASSERT_NE(price.label(), nullptr);
  EXPECT_EQ(price.label()->text(), "GUARD costs 5");
  EXPECT_EQ(price.label()->align, Align::kLeft);

  EXPECT_EQ(clicker_.CASH, 5);
  EXPECT_EQ(clicker_.RATE, 1.5f);
  EXPECT_TRUE(clicker_.FAST);
  EXPECT_FALSE(clicker_.READY);
  EXPECT_EQ(clicker_.CASH_LINE, "untouched");
  // The casts bring both sides to the type of the field, so the comparison is between pointers to
  // the same base and not between unlike types.
  EXPECT_EQ(clicker_.PANEL, static_cast<UiObject*>(&panel));
  EXPECT_EQ(clicker_.BUY, static_cast<UiObject*>(&buy));
  EXPECT_EQ(clicker_.CASH_TEXT, static_cast<TextLabel*>(cash.label()));
  EXPECT_EQ(clicker_.BAR, static_cast<UiImage*>(bar.image()));
  EXPECT_EQ(clicker_.EVENT, &event_);
  EXPECT_EQ(event_.LEVEL, 3);
  // The registry records the object named by "on". Event names none, and its host stays null.
  EXPECT_EQ(registry_.Find("Clicker")->host, scene.Find("HOST"));
  EXPECT_EQ(registry_.Find("Event")->host, nullptr);

  ASSERT_EQ(scene.effects.size(), 2u);
  const effects::Definition& burst = scene.effects[0];
  EXPECT_EQ(burst.name, "BURST");
  ASSERT_TRUE(burst.particles.has_value());
  EXPECT_EQ(burst.particles->count, 6);
  EXPECT_EQ(burst.particles->gravity, 900);
  EXPECT_EQ(burst.particles->image, "art/coin.svg");
  ASSERT_EQ(burst.particles->colors.size(), 2u);
  EXPECT_EQ(burst.particles->colors[1].color, (Rgba{255, 255, 255, 0}));
  // BURST has no tweens, so its length comes from "life", 0.5 s.
  EXPECT_FLOAT_EQ(burst.length, 0.5f) << "as long as its particles live";
  const effects::Definition& rise = scene.effects[1];
  EXPECT_FALSE(rise.particles.has_value());
  ASSERT_EQ(rise.tweens.size(), 4u);
  EXPECT_EQ(rise.tweens[0].property, effects::TweenProperty::kOffset);
  EXPECT_EQ(rise.tweens[0].easing, Easing::kEaseOut);
  // Key 1 of the offset tween is [0.8, [0, -100]], and value[1] is its vertical part. A colour key
  // fills four slots in the same array, which is why alpha is read from value[3] on the next line.
  EXPECT_EQ(rise.tweens[0].keys[1].value[1], -100);
  EXPECT_EQ(rise.tweens[3].keys[1].value[3], 0) << "the colour's alpha";
  // The tweens end at 0.8, 0, 0.2 and 0.6 s, and the longest one sets the length.
  EXPECT_FLOAT_EQ(rise.length, 0.8f) << "as long as its longest tween";
  EXPECT_FALSE(rise.text.bold);
  EXPECT_EQ(rise.text.outline, (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(rise.crowd.most, 2);
}

// Loads the same text from two folders. What differs is the folder against which "art/coin.svg" is
// resolved, so the first load succeeds and the second reports both places that use the picture.
TEST_F(SceneLoaderTest, LoadSceneReadsArtNextToTheFile) {
  fs::create_directories(dir_ / "nested");
  const std::string scene_text = std::string(kSoundScene);
  // The stream is a temporary, destroyed at the end of the statement, so the file is written out
  // and closed before the loader opens it.
  std::ofstream(dir_ / "scene.json") << scene_text;
  LoadResult loaded = LoadScene(dir_ / "scene.json", registry_);
  EXPECT_TRUE(loaded.ok()) << Describe(loaded.problems);

  // Beside a file in another folder, the same art path is not there, for an image or an
  // effect's particles.
  std::ofstream(dir_ / "nested" / "scene.json") << scene_text;
  LoadResult elsewhere = LoadScene(dir_ / "nested" / "scene.json", registry_);
  ASSERT_EQ(elsewhere.problems.size(), 2u) << Describe(elsewhere.problems);
  // A scene loaded from disk is named in problems by the full path it was opened with, unlike the
  // short name that the fixture's Load passes in.
  EXPECT_EQ(elsewhere.problems[0].file, (dir_ / "nested" / "scene.json").string());
  // Object problems come before effect problems, so indexing the list is stable here.
  EXPECT_EQ(elsewhere.problems[0].path, "/objects/1/image/art");
  EXPECT_EQ(elsewhere.problems[1].path, "/effects/BURST/particles/image");
}

TEST_F(SceneLoaderTest, MissingFileIsOneProblemNamingIt) {
  const fs::path missing = dir_ / "nope.json";
  LoadResult result = LoadScene(missing, registry_);
  EXPECT_EQ(result.scene, nullptr);
  ASSERT_EQ(result.problems.size(), 1u);
  // The fault concerns the file as a whole, so no path stands between the file name and the
  // message.
  EXPECT_EQ(result.problems[0].ToString(), missing.string() + ": no such file");
}

TEST_F(SceneLoaderTest, ParseErrorGivesLineAndColumn) {
  LoadResult result = Load("{\n  // fine so far\n  \"objects\": [ , ]\n}");
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].path, "");
  EXPECT_NE(result.problems[0].ToString().find("scene.json: not valid JSON: line 3, column 16"),
            std::string::npos)
      << result.problems[0].ToString();
}

// One row of the fault table. The patch must leave the scene with a single fault, because the test
// demands exactly one problem. Renaming or removing something that other entries refer to can add
// knock-on problems, so a new row should touch as little as it can. Rows are tied to positions in
// the sound scene: /objects/2 is PANEL and its child 0 is BUY, so inserting an object earlier
// shifts many paths.
struct Broken {
  // Used as the trace label, so a failing check says which row it belongs to.
  const char* fault;
  // A list of operations applied in order. A path ending in "-" appends: the button already has
  // five actions, so an added one is reported at index 5. Most rows need one operation; putting
  // keys out of order takes two, as with the colour keys moved to 0.5 and 0.2.
  const char* patch;  // JSON Patch on the sound scene
  // Compared in full. A fault inside a template is given as a chain, from the place of use through
  // each template to the faulty key. A bad parameter value points at the instance's "with"
  // instead, since that is where it was written.
  const char* path;
  // Need only occur somewhere in the message, so a row can pin the telling words and leave the
  // rest free to change.
  const char* message;
};

// One fault each, so exactly one problem, at the place a designer has to look.
const Broken kBroken[] = {
    // structure and typos
    {"unknown top-level key", R"([{"op":"add","path":"/colours","value":1}])", "/colours",
     "unknown key \"colours\""},
    {"unknown object key", R"([{"op":"add","path":"/objects/0/lable","value":{}}])",
     "/objects/0/lable", "did you mean \"label\"?"},
    {"unknown label key", R"([{"op":"add","path":"/objects/0/label/colour","value":[1,2,3]}])",
     "/objects/0/label/colour", "did you mean \"color\"?"},
    {"unknown image key", R"([{"op":"add","path":"/objects/1/image/fil","value":1}])",
     "/objects/1/image/fil", "unknown key \"fil\""},
    {"unknown button key",
     R"([{"op":"add","path":"/objects/2/children/0/button/action","value":[]}])",
     "/objects/2/children/0/button/action", "unknown key \"action\""},
    {"unknown clip key", R"([{"op":"add","path":"/objects/2/clips/HIDE/track","value":[]}])",
     "/objects/2/clips/HIDE/track", "unknown key \"track\""},
    {"unknown track key",
     R"([{"op":"add","path":"/objects/2/clips/HIDE/tracks/0/easeing","value":"linear"}])",
     "/objects/2/clips/HIDE/tracks/0/easeing", "did you mean \"easing\"?"},
    {"unknown component entry key", R"([{"op":"add","path":"/components/Event/field","value":{}}])",
     "/components/Event/field", "unknown key \"field\""},
    {"unknown canvas key", R"([{"op":"add","path":"/canvas/colour","value":[0,0,0]}])",
     "/canvas/colour", "unknown key"},
    {"wrong type", R"([{"op":"add","path":"/objects/0/active","value":"yes"}])",
     "/objects/0/active", "expected true or false, got a string"},
    {"object not an object", R"([{"op":"add","path":"/objects/-","value":"PANEL"}])", "/objects/5",
     "expected an object"},
    {"short rect", R"([{"op":"replace","path":"/objects/0/rect","value":[1,2,3]}])",
     "/objects/0/rect", "a rect is [x, y, width, height]"},
    {"negative width", R"([{"op":"replace","path":"/objects/0/rect/2","value":-5}])",
     "/objects/0/rect/2", "not negative"},
    {"alpha out of range", R"([{"op":"replace","path":"/objects/2/alpha","value":255}])",
     "/objects/2/alpha", "between 0 and 1"},
    {"canvas width", R"([{"op":"replace","path":"/canvas/width","value":0}])", "/canvas/width",
     "at least 1"},
    {"canvas max_height below its height",
     R"([{"op":"replace","path":"/canvas/max_height","value":600}])", "/canvas/max_height",
     "max_height is at least the height"},
    {"unknown anchor", R"([{"op":"replace","path":"/objects/3/anchor","value":"middle"}])",
     "/objects/3/anchor", "unknown anchor \"middle\" (known: top, bottom, stretch)"},
    {"anchor not a string", R"([{"op":"replace","path":"/objects/3/anchor","value":1}])",
     "/objects/3/anchor", "expected a string"},
    {"unknown scroll key", R"([{"op":"add","path":"/objects/2/scroll/horizontal","value":true}])",
     "/objects/2/scroll/horizontal", "unknown key \"horizontal\""},
    {"negative padding", R"([{"op":"replace","path":"/objects/2/scroll/padding","value":-1}])",
     "/objects/2/scroll/padding", "the padding is not negative"},
    {"label and image", R"([{"op":"add","path":"/objects/0/image","value":{}}])",
     "/objects/0/image", "a label or an image, not both"},
    {"duplicate name", R"([{"op":"add","path":"/objects/4/name","value":"CASH_TEXT"}])",
     "/objects/4/name", "object name CASH_TEXT is already used at /objects/0/name"},
    {"name with a space", R"([{"op":"add","path":"/objects/4/name","value":"TWO WORDS"}])",
     "/objects/4/name", "without spaces"},
    {"channel out of range", R"([{"op":"replace","path":"/objects/0/label/color/0","value":256}])",
     "/objects/0/label/color/0", "whole numbers 0 to 255"},
    {"colour too short", R"([{"op":"replace","path":"/objects/0/label/color","value":[1,2]}])",
     "/objects/0/label/color", "[r, g, b] or [r, g, b, a]"},
    {"unknown align", R"([{"op":"replace","path":"/objects/0/label/align","value":"middle"}])",
     "/objects/0/label/align", "unknown align \"middle\""},
    {"fill out of range", R"([{"op":"replace","path":"/objects/1/image/fill","value":1.5}])",
     "/objects/1/image/fill", "between 0 and 1"},
    {"missing art", R"([{"op":"replace","path":"/objects/1/image/art","value":"art/cion.svg"}])",
     "/objects/1/image/art", "art file \"art/cion.svg\" not found"},
    {"aspect of nothing", R"([{"op":"add","path":"/objects/1/image/aspect","value":0}])",
     "/objects/1/image/aspect", "a width over a height, from 0.01 to 100"},
    // clips
    {"unknown property",
     R"([{"op":"replace","path":"/objects/2/clips/HIDE/tracks/0/property","value":"spin"}])",
     "/objects/2/clips/HIDE/tracks/0/property", "unknown property \"spin\""},
    {"missing property", R"([{"op":"remove","path":"/objects/2/clips/HIDE/tracks/0/property"}])",
     "/objects/2/clips/HIDE/tracks/0", "needs a \"property\""},
    {"unknown easing",
     R"([{"op":"add","path":"/objects/2/clips/HIDE/tracks/0/easing","value":"bounce"}])",
     "/objects/2/clips/HIDE/tracks/0/easing", "unknown easing \"bounce\""},
    {"track target missing",
     R"([{"op":"add","path":"/objects/2/clips/HIDE/tracks/0/target","value":"GHOST"}])",
     "/objects/2/clips/HIDE/tracks/0/target", "no object named GHOST"},
    {"unsorted keys",
     R"([{"op":"replace","path":"/objects/2/clips/HIDE/tracks/0/keys","value":[[0.3,0],[0,1]]}])",
     "/objects/2/clips/HIDE/tracks/0/keys/1", "this one at 0 s comes after one at 0.3 s"},
    {"no keys", R"([{"op":"replace","path":"/objects/2/clips/HIDE/tracks/0/keys","value":[]}])",
     "/objects/2/clips/HIDE/tracks/0/keys", "at least one key"},
    {"malformed key",
     R"([{"op":"replace","path":"/objects/2/clips/HIDE/tracks/0/keys/1","value":[1]}])",
     "/objects/2/clips/HIDE/tracks/0/keys/1", "[time, value]"},
    // button actions
    {"action on unknown component",
     R"([{"op":"add","path":"/objects/2/children/0/button/actions/-","value":"Shop.BUY"}])",
     "/objects/2/children/0/button/actions/5", "no component named Shop"},
    {"action on unknown operation",
     R"([{"op":"add","path":"/objects/2/children/0/button/actions/-","value":"Clicker.JUMP"}])",
     "/objects/2/children/0/button/actions/5", "component Clicker has no operation JUMP"},
    {"show unknown object",
     R"([{"op":"add","path":"/objects/2/children/0/button/actions/-","value":"show GHOST"}])",
     "/objects/2/children/0/button/actions/5", "no object named GHOST"},
    {"play unknown clip",
     R"([{"op":"add","path":"/objects/2/children/0/button/actions/-","value":"play PANEL SPIN"}])",
     "/objects/2/children/0/button/actions/5", "object PANEL has no clip SPIN"},
    {"play on object without clips",
     R"([{"op":"add","path":"/objects/2/children/0/button/actions/-","value":"play BAR SHOW"}])",
     "/objects/2/children/0/button/actions/5", "object BAR has no clips"},
    {"unknown action form",
     R"([{"op":"add","path":"/objects/2/children/0/button/actions/-","value":"toggle BAR"}])",
     "/objects/2/children/0/button/actions/5", "unknown action \"toggle BAR\""},
    // components
    {"unknown component", R"([{"op":"add","path":"/components/Shop","value":{}}])",
     "/components/Shop", "no component named Shop"},
    {"component missing", R"([{"op":"remove","path":"/components/Event"}])", "/components",
     "component Event is missing"},
    {"unknown field", R"([{"op":"add","path":"/components/Clicker/fields/GOLD","value":1}])",
     "/components/Clicker/fields/GOLD", "component Clicker has no field GOLD"},
    {"text set by the scene",
     R"([{"op":"add","path":"/components/Clicker/fields/CASH_LINE","value":"x"}])",
     "/components/Clicker/fields/CASH_LINE", "field Clicker.CASH_LINE is set by the component"},
    {"flag set by the scene",
     R"([{"op":"add","path":"/components/Clicker/fields/READY","value":true}])",
     "/components/Clicker/fields/READY", "field Clicker.READY is set by the component"},
    {"field not set", R"([{"op":"remove","path":"/components/Clicker/fields/CASH"}])",
     "/components/Clicker/fields", "field Clicker.CASH is not set"},
    {"int given a fraction",
     R"([{"op":"replace","path":"/components/Clicker/fields/CASH","value":1.5}])",
     "/components/Clicker/fields/CASH", "whole number"},
    {"int out of range",
     R"([{"op":"replace","path":"/components/Clicker/fields/CASH","value":2147483648}])",
     "/components/Clicker/fields/CASH", "from -2147483648 to 2147483647"},
    {"float given text",
     R"([{"op":"replace","path":"/components/Clicker/fields/RATE","value":"1.5"}])",
     "/components/Clicker/fields/RATE", "expected a number"},
    {"bool given a number",
     R"([{"op":"replace","path":"/components/Clicker/fields/FAST","value":1}])",
     "/components/Clicker/fields/FAST", "expected true or false"},
    {"object field names nothing",
     R"([{"op":"replace","path":"/components/Clicker/fields/PANEL","value":"GHOST"}])",
     "/components/Clicker/fields/PANEL", "no object named GHOST"},
    {"object field lacks a clip", R"([{"op":"remove","path":"/objects/2/clips/HIDE"}])",
     "/components/Clicker/fields/PANEL",
     "object PANEL has no clip HIDE, which field Clicker.PANEL plays"},
    {"object field lacks a player",
     R"([{"op":"replace","path":"/components/Clicker/fields/PANEL","value":"CASH_TEXT"}])",
     "/components/Clicker/fields/PANEL", "object CASH_TEXT has no clips"},
    {"object field lacks a button",
     R"([{"op":"replace","path":"/components/Clicker/fields/BUY","value":"BAR"}])",
     "/components/Clicker/fields/BUY", "object BAR has no button, which field Clicker.BUY needs"},
    {"label field on an image",
     R"([{"op":"replace","path":"/components/Clicker/fields/CASH_TEXT","value":"BAR"}])",
     "/components/Clicker/fields/CASH_TEXT", "object BAR has no label"},
    {"image field on a label",
     R"([{"op":"replace","path":"/components/Clicker/fields/BAR","value":"CASH_TEXT"}])",
     "/components/Clicker/fields/BAR", "object CASH_TEXT has no image"},
    {"component field names nothing",
     R"([{"op":"replace","path":"/components/Clicker/fields/EVENT","value":"Shop"}])",
     "/components/Clicker/fields/EVENT", "no component named Shop"},
    {"component field of the wrong type",
     R"([{"op":"replace","path":"/components/Clicker/fields/EVENT","value":"Clicker"}])",
     "/components/Clicker/fields/EVENT", "names a component of type Event, and Clicker is not one"},
    {"host not named", R"([{"op":"remove","path":"/components/Clicker/on"}])",
     "/components/Clicker", "needs \"on\""},
    {"host names nothing", R"([{"op":"replace","path":"/components/Clicker/on","value":"GHOST"}])",
     "/components/Clicker/on", "no object named GHOST"},
    {"host lacks its clip",
     R"([{"op":"move","from":"/objects/3/clips/POP","path":"/objects/3/clips/BOB"}])",
     "/components/Clicker/on", "object HOST has no clip POP, which Clicker plays"},
    // templates
    {"unknown template", R"([{"op":"replace","path":"/objects/2/children/1/use","value":"RWO"}])",
     "/objects/2/children/1/use", "no template named RWO"},
    {"parameter not given", R"([{"op":"remove","path":"/objects/2/children/1/with/Y"}])",
     "/objects/2/children/1/with", "template ROW needs parameter Y"},
    {"with names no parameter",
     R"([{"op":"add","path":"/objects/2/children/1/with/COST","value":5}])",
     "/objects/2/children/1/with/COST", "template ROW has no parameter COST"},
    {"placeholder is no parameter",
     R"([{"op":"replace","path":"/templates/PRICE/object/label/text","value":"${ITEM} for ${COST}"}])",
     "/templates/PRICE/object/label/text", "${COST} is not a parameter of template PRICE"},
    {"unknown key in an instance",
     R"([{"op":"add","path":"/objects/2/children/1/name","value":"ROW"}])",
     "/objects/2/children/1/name", "unknown key \"name\""},
    {"fault inside nested templates",
     R"([{"op":"replace","path":"/templates/PRICE/object/label/align","value":"middle"}])",
     "/objects/2/children/1 (template ROW: /templates/ROW/object/children/0) "
     "(template PRICE: /templates/PRICE/object/label/align)",
     "unknown align"},
    {"bad parameter value points at the instance",
     R"([{"op":"replace","path":"/objects/2/children/1/with/Y","value":"far"}])",
     "/objects/2/children/1/with/Y", "expected a number, got a string"},
    {"templates in a circle",
     R"([{"op":"add","path":"/templates/PRICE/object/children",
          "value":[{"use":"ROW","with":{"ITEM":"X","Y":0}}]}])",
     "/objects/2/children/1 (template ROW: /templates/ROW/object/children/0) "
     "(template PRICE: /templates/PRICE/object/children/0/use)",
     "templates use each other in a circle: ROW uses PRICE uses ROW"},
    // effects
    {"effects not an object", R"([{"op":"replace","path":"/effects","value":[]}])", "/effects",
     "expected an object"},
    {"effect name with a space",
     R"([{"op":"add","path":"/effects/TWO WORDS","value":{"tweens":[]}}])", "/effects/TWO WORDS",
     "an effect name is a word without spaces"},
    {"effect with nothing to play", R"([{"op":"add","path":"/effects/EMPTY","value":{}}])",
     "/effects/EMPTY", "needs \"particles\" or \"tweens\""},
    {"unknown effect key", R"([{"op":"add","path":"/effects/RISE/tween","value":[]}])",
     "/effects/RISE/tween", "did you mean \"tweens\"?"},
    {"particles without a count", R"([{"op":"remove","path":"/effects/BURST/particles/count"}])",
     "/effects/BURST/particles", "particles need a \"count\""},
    {"too many particles",
     R"([{"op":"replace","path":"/effects/BURST/particles/count","value":1000}])",
     "/effects/BURST/particles/count", "count is a whole number from 1 to 256"},
    {"a particle that never dies",
     R"([{"op":"replace","path":"/effects/BURST/particles/life","value":0}])",
     "/effects/BURST/particles/life", "a life is from 0.001 to 60 seconds"},
    {"spread beyond a circle",
     R"([{"op":"replace","path":"/effects/BURST/particles/spread","value":400}])",
     "/effects/BURST/particles/spread", "the spread is from 0 to 360 degrees"},
    {"particle art missing",
     R"([{"op":"replace","path":"/effects/BURST/particles/image","value":"art/none.svg"}])",
     "/effects/BURST/particles/image", "art file \"art/none.svg\" not found"},
    {"colour keys out of order",
     R"([{"op":"replace","path":"/effects/BURST/particles/colors/0/0","value":0.5},
         {"op":"replace","path":"/effects/BURST/particles/colors/1/0","value":0.2}])",
     "/effects/BURST/particles/colors/1", "colour keys go in order of life"},
    {"a colour key past the end of life",
     R"([{"op":"replace","path":"/effects/BURST/particles/colors/1/0","value":2}])",
     "/effects/BURST/particles/colors/1/0", "share of life is from 0 to 1"},
    {"unknown tween property",
     R"([{"op":"replace","path":"/effects/RISE/tweens/2/property","value":"size"}])",
     "/effects/RISE/tweens/2/property", "unknown property \"size\" (known: offset, path"},
    {"unknown tween easing",
     R"([{"op":"add","path":"/effects/RISE/tweens/2/easing","value":"bounce"}])",
     "/effects/RISE/tweens/2/easing", "unknown easing \"bounce\""},
    {"an offset that is one number",
     R"([{"op":"replace","path":"/effects/RISE/tweens/0/keys/1/1","value":5}])",
     "/effects/RISE/tweens/0/keys/1/1", "an offset is [dx, dy]"},
    {"a colour key that is no colour",
     R"([{"op":"replace","path":"/effects/RISE/tweens/3/keys/0/1","value":[300, 0, 0]}])",
     "/effects/RISE/tweens/3/keys/0/1/0", "a colour is [r, g, b]"},
    {"tween keys out of time order",
     R"([{"op":"replace","path":"/effects/RISE/tweens/2/keys/1/0","value":0},
         {"op":"replace","path":"/effects/RISE/tweens/2/keys/0/0","value":0.5}])",
     "/effects/RISE/tweens/2/keys/1", "keys go in time order"},
    {"a tween with no keys",
     R"([{"op":"replace","path":"/effects/RISE/tweens/1/keys","value":[]}])",
     "/effects/RISE/tweens/1/keys", "a tween needs at least one key"},
    {"a key that is not a pair",
     R"([{"op":"replace","path":"/effects/RISE/tweens/2/keys/0","value":[0]}])",
     "/effects/RISE/tweens/2/keys/0", "a key is [time, a number]"},
    {"a crowd of too many", R"([{"op":"replace","path":"/effects/RISE/crowd/most","value":100}])",
     "/effects/RISE/crowd/most", "most is a whole number from 0 to 16"},
};

// Applies each row of the table to the sound scene and loads the result. All rows share one
// fixture, which works because a failed load must leave the components as they were; a load that
// wrote values would be caught by the checks at the end of the loop.
TEST_F(SceneLoaderTest, EachBrokenSceneNamesItsFault) {
  // The last two arguments make the parser throw on bad JSON and skip comments. The second is
  // needed because the sound scene contains one.
  const nlohmann::json sound = nlohmann::json::parse(kSoundScene, nullptr, true, true);
  for (const Broken& b : kBroken) {
    SCOPED_TRACE(b.fault);
    Clicker before;
    // patch() returns a changed copy, so faults don't pile up from one row to the next. A patch
    // that doesn't fit the scene, such as one replacing a missing key, throws and fails the test.
    const nlohmann::json scene = sound.patch(nlohmann::json::parse(b.patch));
    LoadResult result = Load(scene.dump());
    // One fault is enough to withhold the scene; there is no partly built result.
    EXPECT_EQ(result.scene, nullptr);
    // ASSERT, because the next line indexes the list. It also ends the test, so rows after a wrong
    // count are not tried until it is put right.
    ASSERT_EQ(result.problems.size(), 1u) << Describe(result.problems);
    const Problem& p = result.problems[0];
    EXPECT_EQ(p.file, "scene.json");
    EXPECT_EQ(p.path, b.path) << p.ToString();
    EXPECT_NE(p.message.find(b.message), std::string::npos) << p.ToString();
    // Fixes the printed form, with file, path and message separated by a colon and a space.
    EXPECT_EQ(p.ToString(), "scene.json: " + p.path + ": " + p.message);
    // Checked for each row, including those whose CASH is a valid 5: it must still be -1, because
    // the fault lies somewhere else.
    EXPECT_EQ(clicker_.CASH, before.CASH);
    EXPECT_EQ(clicker_.PANEL, nullptr);
  }
}

// Puts five unrelated faults in one scene and expects all of them from a single load, so the
// loader has to carry on past a bad object to the actions, templates and component fields.
TEST_F(SceneLoaderTest, AllFaultsAreReportedAtOnceAndNothingIsSet) {
  // The faults are a misspelt label key, an action on GHOST, a use of the undefined template
  // COLUMN, text for the number CASH, and no EVENT at all. Everything else is valid, down to the
  // empty clips, which are enough to meet the clip requirements.
  const char* broken = R"({
    "templates": { "ROW": { "params": ["ITEM"], "object": { "name": "${ITEM}_ROW" } } },
    "objects": [
      { "name": "CASH_TEXT", "label": { "text": "0", "colour": [1, 2, 3] } },
      { "name": "BAR", "image": {} },
      { "name": "PANEL", "clips": { "SHOW": {}, "HIDE": {} }, "children": [
        { "name": "BUY", "button": { "actions": ["Clicker.CLICK", "show GHOST"] } },
        { "use": "COLUMN", "with": { "ITEM": "GUARD" } } ] },
      { "name": "HOST", "clips": { "POP": {} } }
    ],
    "components": {
      "Clicker": { "on": "HOST", "fields": {
        "CASH": "lots", "RATE": 1.5, "FAST": true, "PANEL": "PANEL", "BUY": "BUY",
        "CASH_TEXT": "CASH_TEXT", "BAR": "BAR" } },
      "Event": { "fields": { "LEVEL": 3 } }
    }
  })";
  LoadResult result = Load(broken);
  EXPECT_EQ(result.scene, nullptr);
  // A set, so the check does not depend on the order in which problems are reported. The entry
  // that ends in "fields" stands for the missing EVENT: an unset field has no path of its own.
  std::set<std::string> paths;
  for (const Problem& p : result.problems) paths.insert(p.path);
  EXPECT_EQ(paths, (std::set<std::string>{
                       "/objects/0/label/colour",
                       "/objects/2/children/0/button/actions/1",
                       "/objects/2/children/1/use",
                       "/components/Clicker/fields/CASH",
                       "/components/Clicker/fields",
                   }))
      << Describe(result.problems);
  // The set would hide two problems with the same path; the count rules that out.
  EXPECT_EQ(result.problems.size(), 5u) << Describe(result.problems);

  // RATE, FAST, PANEL and LEVEL are all given correctly in this scene and must still hold their
  // defaults. Values may be written only once the whole scene has been found sound, so a component
  // never ends up half set.
  const Clicker untouched;
  EXPECT_EQ(clicker_.RATE, untouched.RATE);
  EXPECT_EQ(clicker_.FAST, untouched.FAST);
  EXPECT_EQ(clicker_.PANEL, nullptr);
  EXPECT_EQ(clicker_.CASH_TEXT, nullptr);
  EXPECT_EQ(clicker_.BAR, nullptr);
  EXPECT_EQ(event_.LEVEL, -1);
  EXPECT_EQ(registry_.Find("Clicker")->host, nullptr);
}

}  // namespace
}  // namespace outpost::engine

namespace outpost::engine {
namespace {

// Four loads against one folder: a sound split, an effect defined twice, faults in and around the
// part, and a part that doesn't exist. The part file is rewritten between loads, so the order of
// the steps matters.
TEST_F(SceneLoaderTest, PartFilesStandInTheirPlaceAndNameThemselvesInProblems) {
  // The sound scene, split: its templates, objects and Clicker in a part under a panel.
  nlohmann::json whole = nlohmann::json::parse(kSoundScene, nullptr, true, true);
  // The canvas and the Event entry stay out of the part. Clicker's EVENT field therefore refers to
  // a component that the main scene sets up, so names have to resolve across files.
  nlohmann::json part = {{"templates", whole["templates"]},
                         {"objects", whole["objects"]},
                         {"components", {{"Clicker", whole["components"]["Clicker"]}}},
                         {"effects", whole["effects"]}};
  fs::create_directories(dir_ / "parts");
  // The part lies in parts/ yet still says "art/coin.svg", and that file exists only under
  // dir_/art. The load below succeeds because art in a part is looked up from the scene's folder,
  // not from the part's own.
  std::ofstream(dir_ / "parts" / "home.json") << part.dump();
  const std::string main = R"({ "objects": [ { "name": "ROOT", "children": [
      { "include": "parts/home.json" } ] } ],
    "components": { "Event": { "fields": { "LEVEL": 3 } } } })";
  LoadResult loaded = Load(main);
  ASSERT_TRUE(loaded.ok()) << Describe(loaded.problems);
  // The included objects take the place of the include entry itself. CASH_TEXT's parent is ROOT,
  // with no extra node in between.
  EXPECT_EQ(loaded.scene->Find("CASH_TEXT")->parent(), loaded.scene->Find("ROOT"));
  EXPECT_NE(loaded.scene->Find("GUARD_PRICE"), nullptr);
  EXPECT_EQ(clicker_.CASH, 5);
  EXPECT_EQ(loaded.scene->effects.size(), 2u) << "a part's effects join the scene's";

  // An effect defined in the scene and a part names the first place.
  const std::string twice = R"({ "objects": [ { "include": "parts/home.json" } ],
    "components": { "Event": { "fields": { "LEVEL": 3 } } },
    "effects": { "RISE": { "tweens": [] } } })";
  // The scene's objects, and the part with them, are read before the scene's own effects. The
  // part's RISE counts as the first definition, and the scene's is the one reported. Its empty
  // "tweens" list adds no problem.
  LoadResult again = Load(twice);
  ASSERT_EQ(again.problems.size(), 1u) << Describe(again.problems);
  EXPECT_EQ(again.problems[0].ToString(),
            "scene.json: /effects/RISE: effect RISE is already defined at parts/home.json: "
            "/effects/RISE");

  // A fault inside the part is reported against the part; so is a component set up twice.
  part["objects"][0]["lable"] = 1;
  // Event is now set up in the part and in the main scene alike, which makes a second fault beside
  // the misspelt key in the part's first object.
  part["components"]["Event"] = {{"fields", {{"LEVEL", 4}}}};
  // Opening the stream replaces the earlier content, so the next load sees just the altered part.
  std::ofstream(dir_ / "parts" / "home.json") << part.dump();
  LoadResult broken = Load(main);
  ASSERT_EQ(broken.problems.size(), 2u) << Describe(broken.problems);
  // A problem in a part carries the name written in the "include", and its path starts again from
  // the part's own root: /objects/0, not a path through ROOT.
  EXPECT_EQ(broken.problems[0].file, "parts/home.json");
  EXPECT_EQ(broken.problems[0].path, "/objects/0/lable");
  // The part's Event entry counts as the first, so the clash is laid at the main scene's door and
  // the message points back to the part.
  EXPECT_EQ(broken.problems[1].file, "scene.json");
  EXPECT_NE(broken.problems[1].message.find("already set up in parts/home.json"), std::string::npos)
      << broken.problems[1].message;

  LoadResult missing = Load(R"({ "objects": [ { "include": "parts/none.json" } ] })");
  // Only the first problem is checked. This scene has no "components" either, so the length of the
  // list is not what is being tested.
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.problems[0].ToString(),
            "scene.json: /objects/0/include: cannot read the part parts/none.json: no such file");
}

}  // namespace
}  // namespace outpost::engine
