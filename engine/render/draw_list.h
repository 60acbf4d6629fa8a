// The seam between the engine and every front-end that draws: the scene laid out on a target of
// any size as a flat list of simple commands (rounded rectangles, art, lines of text), and the
// way back from a point on the target to the button a tap there reaches.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/scene.h"

namespace outpost::engine::render {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;

  bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool Empty() const { return !(w > 0 && h > 0); }
  Rect Intersect(const Rect& other) const;
};

/// Where a painter puts a rectangle of the target: its edges on the nearest whole device pixels.
/// Every front-end draws commands and clips there and damage is compared there, so a change
/// smaller than a pixel (a bar filling by a hair, a clip moving a fraction) shows nothing and
/// costs no redraw, while a change of one pixel is drawn in the same frame.
Rect OnPixels(const Rect& r);

/// Where the reference canvas lands on the target: target = (x, y) + scale * canvas.
struct Viewport {
  float scale = 1, x = 0, y = 0;
  float canvas_width = 0, canvas_height = 0;

  /// The whole canvas, aspect kept, centred; the rest of the target is letterbox. A `top_band`
  /// (in canvas units, as wide as the canvas) is kept free above the canvas for a strip that
  /// must not cover the game, such as an ad banner.
  static Viewport Fit(float canvas_width, float canvas_height, float target_width,
                      float target_height, float top_band = 0);
  /// The canvas's own area on the target: nothing of the scene is drawn outside it.
  Rect Area() const { return {x, y, canvas_width * scale, canvas_height * scale}; }
  float ToCanvasX(float target_x) const { return (target_x - x) / scale; }
  float ToCanvasY(float target_y) const { return (target_y - y) / scale; }
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

/// Font measurements in target pixels, from whoever owns the fonts.
class TextMetrics {
 public:
  virtual float Width(std::string_view text, int px, bool bold) = 0;
  /// The width of a line that is most likely drawn next just as it is: a front-end that draws
  /// letters as it measures them may keep what it drew for that.
  virtual float LineWidth(std::string_view line, int px, bool bold) {
    return Width(line, px, bold);
  }
  virtual float LineHeight(int px, bool bold) = 0;

 protected:
  ~TextMetrics() = default;
};

struct DrawCommand {
  enum class Kind { kShape, kArt, kText };
  Kind kind = Kind::kShape;
  /// On the target.
  Rect rect;
  /// How much bigger than at rest the object is drawn (its clips' scale): textures are made at
  /// rest size, rect / scale, so an animation does not make new ones every frame.
  float scale = 1;
  /// With the alpha of the object and its parents, and the dimmed or pressed look, applied.
  Rgba color;
  float radius = 0;       // kShape, on the target
  std::string_view art;   // kArt: a path relative to the scene file's folder
  std::string_view text;  // kText: one line
  int font_px = 0;        // kText: the font size at rest, in target pixels
  bool bold = false;      // kText
  /// kText: drawn around every letter first, so the text reads on any background;
  /// transparent for none.
  Rgba outline{0, 0, 0, 0};
  /// Nothing is drawn outside it: the canvas area, cut down to a bar's filled part.
  Rect clip;
  /// The scene object it was made from, or an overlay's own name: for tests and checkers.
  std::string_view tag;
  /// kText: the label's whole box on the target, which every line should stay inside.
  Rect box;
  /// The object takes taps now (a shown button that is switched on): for tests and checkers.
  bool interactive = false;
};

/// How an effect draws one object of the scene for now, without touching the object: bigger or
/// smaller about its centre, and its colours (its children's too) tinted, `tint.a` the strength.
struct ObjectLook {
  const Node* node = nullptr;
  float scale = 1;
  Rgba tint{0, 0, 0, 0};
};

/// What the front-end knows that the scene does not.
struct Look {
  /// The button under a finger or mouse that is down, drawn pressed.
  const Node* pressed = nullptr;
  /// What the effects playing do to objects.
  std::span<const ObjectLook> objects = {};
};

/// Rebuilt whenever something changes; keeps its storage, so a redraw allocates nothing once it
/// has seen its longest list. Texts are views into the scene's labels (or the caller's strings):
/// draw the list before changing them. When only labels' texts or colours and images' fills or
/// colours changed since it laid the scene out, it brings just their commands up to date.
class DrawList {
 public:
  /// The tag of a scrolling list's indicator.
  static constexpr std::string_view kIndicatorTag = "scroll_indicator";

  DrawList();
  ~DrawList();
  DrawList(const DrawList&) = delete;
  DrawList& operator=(const DrawList&) = delete;

  /// The scene's background, then every visible object in tree order, parents first.
  void Build(Scene& scene, const Viewport& viewport, TextMetrics& metrics, const Look& look = {});

  void Clear() { commands_.clear(); }
  /// A rounded rectangle in canvas units, drawn on top of what is there.
  void AddShape(const Viewport& viewport, Rect canvas_rect, Rgba color, float radius,
                std::string_view tag);
  /// Art in canvas units, tinted by `color` where the painter can, faded by its alpha.
  void AddArt(const Viewport& viewport, Rect canvas_rect, std::string_view art, Rgba color,
              std::string_view tag);
  /// A text block in canvas units, wrapped to the box's width, centred in its height; drawn
  /// `scale` times its size about the box's centre (laid out at rest), with an outline.
  void AddText(const Viewport& viewport, Rect canvas_box, std::string_view text, float size,
               bool bold, Align align, Rgba color, TextMetrics& metrics, std::string_view tag,
               Rgba outline = {0, 0, 0, 0}, float scale = 1);

  const std::vector<DrawCommand>& commands() const { return commands_; }

  /// The earliest game time at which a bar of the last Build, going on at its speed, moves its
  /// end by a whole pixel (ChangeSource's answer): what lets a front-end sleep through the frames
  /// in which a bar only creeps by a fraction of one.
  double NextChangeAt() const;

 private:
  struct Place;
  /// Where the last whole layout put an object's image or label, and its commands there.
  struct Laid;
  /// Brings the last layout up to date with the parts the scene says changed; false when it
  /// cannot, and the scene must be laid out whole.
  bool Patch(const Scene& scene, const Viewport& viewport, const TextMetrics& metrics,
             const Look& look);
  void Visit(const Node& node, const Place& parent, const Look& look);
  void Lay(const Node& node, const Place& place, bool label);
  void Emit(const Node& node, const Place& place, bool label);
  void Relay(std::size_t index);
  void Indicator(const Node& node, const Place& place);
  void Text(const Place& place, float width, float height, std::string_view text, float size,
            bool bold, Align align, Rgba color, std::string_view tag, Rgba outline = {0, 0, 0, 0});
  void Push(const DrawCommand& command);

  // A bar drawn part filled, and the fills between which its end stays on the same pixel.
  struct Bar {
    const Image* image;
    float low, high;
  };

  std::vector<DrawCommand> commands_;
  std::vector<Bar> bars_;
  std::vector<Laid> laid_;
  // What the last layout of the scene was made for, and where its commands end (the overlays
  // follow).
  std::size_t scene_end_ = 0;
  std::uint64_t revision_ = 0;
  Viewport built_viewport_;
  Rgba built_background_;
  const Node* built_pressed_ = nullptr;
  bool built_plain_ = false;  // no effect changed how an object looked
  std::uint64_t picture_ = 0;
  // More lines than any of the game's labels wraps to, so a readout that grows by a line costs
  // no allocation in the middle of play.
  static constexpr std::size_t kLinesRoom = 16;
  std::vector<std::string_view> lines_;
  Viewport viewport_;
  TextMetrics* metrics_ = nullptr;
};

/// What changed on the target from one picture to the next, so that a front-end which keeps its
/// last picture redraws only that part: a readout that ticks once a second costs a few hundred
/// pixels, not the whole screen. Rectangles are compared on whole pixels (OnPixels); the rest
/// of a command (colour, scale, text) exactly.
class Damage {
 public:
  Damage() { areas_.reserve(kMaxAreas + 1); }
  /// The part of `whole` to redraw for `list`, compared with the list of the previous call:
  /// empty when nothing changed, `whole` after Invalidate. Where a command came or went, what
  /// both lists draw from there on counts whole (a particle ending before a rising text).
  Rect Update(const DrawList& list, const Rect& whole);
  /// The same part as separate areas that do not overlap, at most a handful: a readout at the
  /// top and one at the bottom cost their own pixels, not everything between them.
  const std::vector<Rect>& areas() const { return areas_; }
  /// The kept picture is gone (a new target, a resize): the next update redraws everything.
  void Invalidate() { valid_ = false; }

 private:
  struct Seen {
    DrawCommand::Kind kind;
    Rect rect, clip;
    float scale, radius;
    Rgba color, outline;
    int font_px;
    bool bold;
    std::size_t content;  // a hash of the text or the art path
    bool operator==(const Seen& other) const;
  };
  static Seen Of(const DrawCommand& command);
  void Add(Rect r, const Rect& whole);

  static constexpr std::size_t kMaxAreas = 8;
  std::vector<Seen> seen_;
  std::vector<Seen> next_;
  std::vector<Rect> areas_;
  bool valid_ = false;
};

/// The object's area on the canvas, through its parents' offsets and scales (scale is about an
/// object's centre).
Rect CanvasRect(const Node& node);

/// The button that a tap at a canvas point reaches, or null. The topmost drawn object with an
/// image or a button under the point takes the tap, as a finger would feel it: a dimming panel
/// or a switched-off button on top keeps it from what lies beneath; a picture inside a button
/// passes it to its button. Hidden and fully transparent objects take nothing.
Node* HitTest(Scene& scene, float canvas_x, float canvas_y);

/// The scrolling list that a drag starting at a canvas point moves, or null: the innermost one
/// around the topmost object there that has content to scroll. What covers a list (a panel, a
/// notice) keeps drags from it as it keeps taps.
Node* ScrollAt(Scene& scene, float canvas_x, float canvas_y);

}  // namespace outpost::engine::render
