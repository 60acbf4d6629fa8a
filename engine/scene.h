// The retained scene graph: named objects in a tree, with the label, image, button and clip
// player parts the game's components drive. Layout is on a portrait reference canvas; positions
// are relative to the parent's top-left corner.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/easing.h"
#include "engine/effects/definition.h"
#include "engine/scroll.h"
#include "platform/change_source.h"
#include "platform/component.h"
#include "platform/ui.h"

namespace outpost::engine {

class Scene;
class Node;

enum class Property { kX, kY, kScale, kAlpha };

struct Keyframe {
  float time;
  float value;
};

/// One animated property of one object, with keyframes sorted by time.
struct Track {
  Node* target = nullptr;
  Property property = Property::kX;
  Easing easing = Easing::kLinear;
  std::vector<Keyframe> keys;
};

struct Clip {
  std::string name;
  float length = 0;  // time of the last keyframe of any track
  std::vector<Track> tracks;
};

enum class Align { kLeft, kCenter, kRight };

class Label final : public TextLabel {
 public:
  explicit Label(Scene& scene) : scene_(&scene) {}
  void SetText(std::string_view text) override;
  void SetColor(Rgba color) override;
  void SetDrawn(bool drawn) override;
  /// Laid out by the last picture, or no picture laid out yet.
  bool Seen() const override;
  /// Picture `picture` laid this label out: till a later one, a new text or colour for a label
  /// it left out alters nothing drawn, since whatever brings the label back lays it out anew.
  void Shown(std::uint64_t picture) const { shown_in_ = picture; }

  const std::string& text() const { return text_; }
  Rgba color() const { return color_; }
  bool drawn() const { return drawn_; }

  // The look, from the scene file.
  float size = 32;
  Align align = Align::kCenter;
  bool bold = false;

 private:
  Scene* scene_;
  std::string text_;
  Rgba color_{};
  bool drawn_ = true;
  // What the last picture that laid the label out recorded (none: 0). Not the label's state.
  mutable std::uint64_t shown_in_ = 0;
};

class Image final : public UiImage {
 public:
  explicit Image(Scene& scene) : scene_(&scene) {}
  void SetColor(Rgba color) override;
  void SetFill(float amount) override;

  Rgba color() const { return color_; }
  float fill() const { return fill_; }
  /// For a front-end that sleeps until a bar has moved by a whole pixel: the game time at which
  /// the fill, going on as it went in the last frame, leaves [low, high] (ChangeSource's
  /// answer). Now when it has only begun to move; never when it did not move in the last frame,
  /// since a bar at rest starts again only from a timed call or a tap.
  double FillLeavesAt(float low, float high) const;
  /// Picture `picture` drew this bar with its end on the pixel it keeps while the fill stays in
  /// [low, high]: till the fill leaves them, or a later picture is laid out, a change of fill
  /// alters nothing drawn.
  void Shown(std::uint64_t picture, float low, float high) const;

  // The look, from the scene file: art (a file under assets/, or empty for a plain shape).
  std::string art;
  float corner_radius = 0;
  /// The art's width over its height, kept inside the object's rect (centred); 0: it fills it.
  float aspect = 0;

 private:
  Scene* scene_;
  Rgba color_{};
  float fill_ = 1;
  // When the fill last changed (game time), by how much, and how much that is a second over the
  // frame before.
  double fill_changed_at_ = -1;
  float fill_step_ = 0;
  double fill_speed_ = 0;
  // What the last picture that drew the bar recorded (none: 0). Not the image's state.
  mutable std::uint64_t shown_in_ = 0;
  mutable float shown_low_ = 0, shown_high_ = 0;
};

/// What a tap on a button does, in order.
struct Action {
  enum class Kind { kOperation, kShow, kHide, kPlay, kBuy };
  Kind kind = Kind::kOperation;
  Component* component = nullptr;            // kOperation
  const OperationInfo* operation = nullptr;  // kOperation
  Node* node = nullptr;                      // kShow, kHide, kPlay
  const Clip* clip = nullptr;                // kPlay
  std::string product = {};                  // kBuy: the store's product id
};

class Button final : public UiButton {
 public:
  explicit Button(Scene& scene) : scene_(&scene) {}
  void SetInteractable(bool on) override;
  bool interactable() const { return interactable_; }

  std::vector<Action> actions;

 private:
  Scene* scene_;
  bool interactable_ = true;
};

class Animator final : public PanelAnimation {
 public:
  static constexpr std::size_t kHistory = 16;

  explicit Animator(Scene& scene) : scene_(&scene) {}
  /// Unknown names are refused when the scene is loaded; at run time they are ignored.
  void Play(std::string_view clip) override;
  void Play(const Clip& clip);

  const Clip* Find(std::string_view name) const;
  std::vector<Clip> clips;

  /// Clips started so far, oldest first, at most kHistory.
  std::size_t history_size() const { return history_count_ < kHistory ? history_count_ : kHistory; }
  std::string_view history(std::size_t i) const;
  std::string_view last() const;
  /// How many clips have started, ever: a change means a new one.
  std::size_t started() const { return history_count_; }

 private:
  Scene* scene_;
  std::array<const Clip*, kHistory> history_{};
  std::size_t history_count_ = 0;
};

/// How an object follows its parent when the parent is taller or shorter than it was written
/// for (the root is the canvas): kept at its top, moved with the bottom, or stretched.
enum class Anchor { kTop, kBottom, kStretch };

/// What makes an object a vertical scrolling list: its children are the content, laid out from
/// its top, moved up by the offset and cut to its rect.
struct ScrollBox {
  float padding = 0;  // below the lowest child
  ScrollMotion motion;
};

class Node final : public UiObject {
 public:
  Node(Scene& scene, std::string name, Node* parent);

  // UiObject
  void SetActive(bool active) override;
  UiButton* Button() override { return button_.get(); }
  UiImage* Image() override { return image_.get(); }
  PanelAnimation* Animation() override { return animator_.get(); }

  const std::string& name() const { return name_; }
  Node* parent() const { return parent_; }
  const std::vector<Node*>& children() const { return children_; }
  bool active() const { return active_; }
  /// Drawn only when it and every parent are active.
  bool Visible() const;

  float Get(Property property) const;
  void Set(Property property, float value);

  engine::Label* label() const { return label_.get(); }
  engine::Image* image() const { return image_.get(); }
  engine::Button* button() const { return button_.get(); }
  Animator* animator() const { return animator_.get(); }
  ScrollBox* scroll() const { return scroll_.get(); }
  /// A scrolling list's motion with its ends brought up to date, ready to be moved; null for
  /// any other object. Whoever moves it touches the scene.
  ScrollMotion* Scroller();
  engine::Label& AddLabel();
  engine::Image& AddImage();
  engine::Button& AddButton();
  Animator& AddAnimator();
  ScrollBox& AddScroll();

  /// A scrolling list's content: from its top to the lowest child's bottom, with the padding.
  float ContentHeight() const;
  /// How far a scrolling list goes: its content's height less its own, never negative.
  float ScrollMax() const;

  // Layout on the reference canvas, relative to the parent, as it stands on this canvas's height
  // (anchors applied). Clips keep the written values: Get and Set take the anchor into account.
  float x = 0, y = 0, width = 0, height = 0;
  float scale = 1, alpha = 1;
  Anchor anchor = Anchor::kTop;

 private:
  friend class Scene;
  Scene* scene_;
  std::string name_;
  Node* parent_;
  std::vector<Node*> children_;
  bool active_ = true;
  std::unique_ptr<engine::Label> label_;
  std::unique_ptr<engine::Image> image_;
  std::unique_ptr<engine::Button> button_;
  std::unique_ptr<Animator> animator_;
  std::unique_ptr<ScrollBox> scroll_;
  // What the anchor adds to the written y and height on this canvas.
  float anchor_dy_ = 0, anchor_dh_ = 0;
};

class Scene {
 public:
  Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Node& root() { return *root_; }
  /// Creates an object under `parent` (the root when null). A non-empty name must be unique;
  /// the loader checks that before it asks.
  Node& CreateNode(std::string name, Node* parent);
  Node* Find(std::string_view name) const;
  /// Named objects in the order they were created (the file's order).
  const std::vector<Node*>& named() const { return named_; }

  /// Starts `clip` now; a later clip on the same property of the same object takes over.
  void StartClip(const Clip& clip);
  /// Moves every playing clip to time `now` and drops the finished ones.
  void AdvanceClips(double now);
  void set_time(double now) {
    before_ = now_;
    now_ = now;
  }
  /// The game time of this frame and of the one before it.
  double time() const { return now_; }
  double time_before() const { return before_; }
  std::size_t playing_tracks() const { return drivers_.size(); }
  /// A clip plays or a list moves on its own: the picture may change in every frame.
  bool InMotion() const;

  /// Bumped by every change that alters what is drawn, so a renderer can skip unchanged frames.
  std::uint64_t revision() const { return revision_; }
  void Touch() { reshaped_ = ++revision_; }
  /// A change to one part alone, a label's text or colour or an image's fill or colour, which a
  /// renderer may bring its last layout up to date with, part by part.
  void Changed(const void* part);
  /// The log of parts changed, each with the revision it made, oldest first: it holds every one
  /// since revision `since` when nothing else changed since and none of those was dropped (it
  /// keeps the last few dozen); otherwise null.
  struct Change {
    std::uint64_t revision;
    const void* part;
  };
  const std::vector<Change>* ChangedSince(std::uint64_t since) const {
    return reshaped_ > since || lost_ > since ? nullptr : &changes_;
  }
  /// A picture of the scene is being laid out; its number, for what it records of its objects.
  /// No two pictures of any scenes share one, so a draw list that outlives its scene cannot take
  /// a new scene's picture for its own.
  std::uint64_t NewPicture();
  /// The number of the last picture laid out, 0 before any.
  std::uint64_t pictures() const { return pictures_; }

  /// Gives the canvas the height that a screen of this height-to-width ratio asks for, within
  /// [layout_height, max_height], and moves and stretches the anchored objects to it. Returns
  /// whether the height changed.
  bool FitCanvas(float aspect);
  void SetCanvasHeight(float height);

  /// The scrolling lists, in the file's order.
  const std::vector<Node*>& scrolls() const { return scrolls_; }
  /// Moves every list that is moving on by dt seconds; a list at rest costs nothing.
  void StepScrolls(double dt);

  float canvas_width = 720, canvas_height = 1280;
  /// The height the layout is written for, and the tallest the canvas may grow to fit a screen.
  float layout_height = 1280, max_height = 1280;
  Rgba background{20, 24, 38, 255};
  /// The effects the game can play, by name, as the file wrote them.
  std::vector<effects::Definition> effects;

 private:
  struct Driver {
    const Track* track;
    double start;
  };

  std::vector<std::unique_ptr<Node>> nodes_;
  std::vector<Node*> named_;
  std::unordered_map<std::string_view, Node*> by_name_;
  Node* root_;
  friend class Node;
  void Reanchor(Node& node, float parent_growth);

  std::vector<Driver> drivers_;
  std::vector<Node*> scrolls_;
  double now_ = 0;
  double before_ = 0;
  std::uint64_t revision_ = 0;
  static constexpr std::size_t kChangesKept = 64;
  std::uint64_t reshaped_ = 0;  // the revision of the last change of any other kind
  std::vector<Change> changes_;
  std::uint64_t lost_ = 0;  // the log holds no changes up to this revision
  std::uint64_t pictures_ = 0;
};

/// Value of a track at `elapsed` seconds since its clip started.
float Evaluate(const Track& track, double elapsed);

}  // namespace outpost::engine
