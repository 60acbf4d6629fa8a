#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/text_layout.h"

namespace outpost::engine::render {

namespace {

// A switched-off button is drawn greyed and see-through; a pressed one darker.
constexpr float kDimmedShade = 0.78f;
constexpr float kDimmedAlpha = 0.5f;
constexpr float kPressedShade = 0.78f;

// A scrolling list's indicator, in canvas units.
constexpr float kIndicatorWidth = 6;
constexpr float kIndicatorInset = 4;
constexpr float kIndicatorMinLength = 48;
constexpr Rgba kIndicatorColor{255, 255, 255, 120};

std::uint8_t Channel(float value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
}

}  // namespace

Rect Rect::Intersect(const Rect& other) const {
  const float left = std::max(x, other.x);
  const float top = std::max(y, other.y);
  const float right = std::min(x + w, other.x + other.w);
  const float bottom = std::min(y + h, other.y + other.h);
  return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

Rect OnPixels(const Rect& r) {
  const float left = std::round(r.x), top = std::round(r.y);
  return {left, top, std::round(r.x + r.w) - left, std::round(r.y + r.h) - top};
}

Viewport Viewport::Fit(float canvas_width, float canvas_height, float target_width,
                       float target_height, float top_band) {
  Viewport v;
  v.canvas_width = canvas_width;
  v.canvas_height = canvas_height;
  const float height = canvas_height + top_band;
  v.scale = std::min(target_width / canvas_width, target_height / height);
  if (!(v.scale > 0)) v.scale = 0;
  v.x = (target_width - canvas_width * v.scale) / 2;
  v.y = (target_height - height * v.scale) / 2 + top_band * v.scale;
  return v;
}

/// An object's place on the target: a local point p lands at origin + size * p.
struct DrawList::Place {
  float ox = 0, oy = 0;
  float size = 1;  // target pixels per canvas unit, clips' scale included
  float alpha = 1;
  float shade = 1;
  Rgba tint{0, 0, 0, 0};
  Rect clip;  // on the target: the canvas, cut down to every scrolling list it is inside

  Place Child(const Node& node, float drawn_scale = 1) const {
    Place c = *this;
    // Scale works about the object's centre.
    const float cx = node.x + node.width / 2;
    const float cy = node.y + node.height / 2;
    const float scale = node.scale * drawn_scale;
    c.ox = ox + size * (cx - scale * node.width / 2);
    c.oy = oy + size * (cy - scale * node.height / 2);
    c.size = size * scale;
    c.alpha = alpha * std::clamp(node.alpha, 0.0f, 1.0f);
    return c;
  }
  Rect Area(float width, float height) const { return {ox, oy, size * width, size * height}; }
  Rgba Apply(Rgba color) const {
    const float k = static_cast<float>(tint.a) / 255;
    const auto mix = [k](std::uint8_t from, std::uint8_t to) {
      return static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * k;
    };
    return {Channel(mix(color.r, tint.r) * shade), Channel(mix(color.g, tint.g) * shade),
            Channel(mix(color.b, tint.b) * shade), Channel(color.a * alpha)};
  }
};

struct DrawList::Laid {
  const Node* node;
  Place place;
  bool label;  // else the image
  std::size_t first, count;
};

DrawList::DrawList() {
  lines_.reserve(kLinesRoom);
}

DrawList::~DrawList() = default;

void DrawList::Build(Scene& scene, const Viewport& viewport, TextMetrics& metrics,
                     const Look& look) {
  if (Patch(scene, viewport, metrics, look)) {
    revision_ = scene.revision();
    return;
  }
  commands_.clear();
  bars_.clear();
  laid_.clear();
  picture_ = scene.NewPicture();
  viewport_ = built_viewport_ = viewport;
  metrics_ = &metrics;
  built_background_ = scene.background;
  built_pressed_ = look.pressed;
  built_plain_ = look.objects.empty();
  Place root;
  root.ox = viewport.x;
  root.oy = viewport.y;
  root.size = viewport.scale;
  root.clip = viewport.Area();
  DrawCommand background;
  background.rect = viewport.Area();
  background.color = scene.background;
  background.clip = viewport.Area();
  background.tag = "background";
  Push(background);
  for (const Node* child : scene.root().children()) Visit(*child, root, look);
  scene_end_ = commands_.size();
  revision_ = scene.revision();
}

bool DrawList::Patch(const Scene& scene, const Viewport& viewport, const TextMetrics& metrics,
                     const Look& look) {
  // Only over this list's own last layout, the newest of the scene, made for the same target
  // and look; a list asked again with nothing changed is laid out whole, as whoever asks may
  // have changed the scene behind its back.
  if (picture_ == 0 || picture_ != scene.pictures() || scene.revision() == revision_ ||
      metrics_ != &metrics || viewport != built_viewport_ ||
      scene.background != built_background_ || look.pressed != built_pressed_ || !built_plain_ ||
      !look.objects.empty()) {
    return false;
  }
  const std::vector<Scene::Change>* changes = scene.ChangedSince(revision_);
  if (changes == nullptr) return false;
  // The overlays are added again after every layout.
  commands_.erase(commands_.begin() + static_cast<std::ptrdiff_t>(scene_end_), commands_.end());
  viewport_ = built_viewport_;
  for (std::size_t i = 0; i < laid_.size(); ++i) {
    const Laid& laid = laid_[i];
    const void* part = laid.label ? static_cast<const void*>(laid.node->label())
                                  : static_cast<const void*>(laid.node->image());
    // A bar that crept within its pixel did not say so; laid again, it is exactly as a whole
    // layout would have it.
    bool again = !laid.label && std::any_of(bars_.begin(), bars_.end(),
                                            [&](const Bar& bar) { return bar.image == part; });
    for (auto it = changes->rbegin(); !again && it != changes->rend() && it->revision > revision_;
         ++it) {
      again = it->part == part;
    }
    if (again) Relay(i);
  }
  return true;
}

void DrawList::Relay(std::size_t index) {
  Laid& laid = laid_[index];
  if (!laid.label) {
    const Image* image = laid.node->image();
    bars_.erase(std::remove_if(bars_.begin(), bars_.end(),
                               [image](const Bar& bar) { return bar.image == image; }),
                bars_.end());
  }
  // Made after the list's end, then moved into the old commands' place.
  const std::size_t end = commands_.size();
  Emit(*laid.node, laid.place, laid.label);
  const std::size_t count = commands_.size() - end;
  const auto at = commands_.begin() + static_cast<std::ptrdiff_t>(laid.first);
  const auto made = commands_.begin() + static_cast<std::ptrdiff_t>(end);
  if (count != laid.count) {
    std::rotate(at + static_cast<std::ptrdiff_t>(laid.count), made, commands_.end());
    commands_.erase(at, at + static_cast<std::ptrdiff_t>(laid.count));
    for (std::size_t j = index + 1; j < laid_.size(); ++j) laid_[j].first += count - laid.count;
    scene_end_ += count - laid.count;
    laid.count = count;
  } else {
    std::copy(made, commands_.end(), at);
    commands_.erase(made, commands_.end());
  }
}

void DrawList::Visit(const Node& node, const Place& parent, const Look& look) {
  if (!node.active()) return;
  const ObjectLook* drawn = nullptr;
  for (const ObjectLook& o : look.objects) {
    if (o.node == &node) drawn = &o;
  }
  Place place = parent.Child(node, drawn != nullptr ? drawn->scale : 1);
  if (drawn != nullptr && drawn->tint.a > 0) place.tint = drawn->tint;
  if (!(place.alpha > 0) || !(place.size > 0)) return;
  if (const engine::Button* button = node.button()) {
    if (!button->interactable()) {
      place.shade *= kDimmedShade;
      place.alpha *= kDimmedAlpha;
    } else if (&node == look.pressed) {
      place.shade *= kPressedShade;
    }
  }
  if (node.image() != nullptr) Lay(node, place, false);
  if (const engine::Label* label = node.label(); label != nullptr && label->drawn()) {
    // A label on a panel parked off the canvas, or scrolled out of its list, would only be
    // measured to be thrown away.
    const Rect box = place.Area(node.width, node.height);
    if (box.Empty() || !box.Intersect(place.clip).Empty()) Lay(node, place, true);
  }
  if (const ScrollBox* scroll = node.scroll()) {
    // The content hangs from the list's top, moved up by the offset, and shows only inside it.
    Place content = place;
    content.oy -= place.size * scroll->motion.offset();
    content.clip = place.clip.Intersect(place.Area(node.width, node.height));
    if (!content.clip.Empty()) {
      for (const Node* child : node.children()) Visit(*child, content, look);
    }
    if (scroll->motion.indicator_shown()) Indicator(node, place);
    return;
  }
  for (const Node* child : node.children()) Visit(*child, place, look);
}

void DrawList::Lay(const Node& node, const Place& place, bool label) {
  const std::size_t first = commands_.size();
  Emit(node, place, label);
  laid_.push_back({&node, place, label, first, commands_.size() - first});
}

void DrawList::Emit(const Node& node, const Place& place, bool label) {
  if (label) {
    const engine::Label& l = *node.label();
    l.Shown(picture_);
    Text(place, node.width, node.height, l.text(), l.size, l.bold, l.align, l.color(), node.name());
    return;
  }
  const engine::Image* image = node.image();
  DrawCommand c;
  c.kind = image->art.empty() ? DrawCommand::Kind::kShape : DrawCommand::Kind::kArt;
  c.rect = place.Area(node.width, node.height);
  if (image->aspect > 0 && c.rect.w > 0 && c.rect.h > 0) {
    // The art's own shape, as large as the rect allows, in its middle.
    const float w = std::min(c.rect.w, c.rect.h * image->aspect);
    const float h = std::min(c.rect.h, c.rect.w / image->aspect);
    c.rect = {c.rect.x + (c.rect.w - w) / 2, c.rect.y + (c.rect.h - h) / 2, w, h};
  }
  c.scale = place.size / viewport_.scale;
  c.color = place.Apply(image->color());
  c.radius = image->corner_radius * place.size;
  c.art = image->art;
  c.tag = node.name();
  c.interactive = node.button() != nullptr && node.button()->interactable();
  // A bar fills from its left end.
  Rect filled = c.rect;
  filled.w *= image->fill();
  c.clip = place.clip.Intersect(filled);
  if (image->fill() > 0) Push(c);
  if (c.rect.Intersect(place.clip).Empty()) {
    // Off the screen (a panel moved away): no fill it takes shows, and nothing need watch it
    // till what brings it back lays it out anew.
    image->Shown(picture_, -1, 2);
  } else if (c.rect.w > 0 && image->fill() < 1) {
    // The end sits on the pixel it rounds to (OnPixels) until it passes half a pixel either
    // side; cut off by the canvas or a list, it shows that pixel or later, never earlier.
    const float end = std::round(c.rect.x + filled.w);
    const Bar bar{image, (end - 0.5f - c.rect.x) / c.rect.w, (end + 0.5f - c.rect.x) / c.rect.w};
    bars_.push_back(bar);
    image->Shown(picture_, bar.low, bar.high);
  }
}

double DrawList::NextChangeAt() const {
  double at = ChangeSource::kNever;
  for (const Bar& bar : bars_) at = std::min(at, bar.image->FillLeavesAt(bar.low, bar.high));
  return at;
}

// A thin bar at the list's right edge, as long as the frame's share of the content, that
// shortens when the content is pulled past an end.
void DrawList::Indicator(const Node& node, const Place& place) {
  const ScrollMotion& motion = node.scroll()->motion;
  const float frame = node.height;
  const float content = node.ContentHeight();
  if (!(content > frame) || !(frame > 0)) return;
  const float max = content - frame;
  float length = std::max(kIndicatorMinLength, frame * frame / content);
  const float offset = motion.offset();
  const float past = offset < 0 ? -offset : (offset > max ? offset - max : 0);
  length = std::max(kIndicatorWidth, length - past);
  const float at = std::clamp(offset / max, 0.0f, 1.0f) * (frame - length);
  DrawCommand c;
  c.rect = {place.ox + place.size * (node.width - kIndicatorWidth - kIndicatorInset),
            place.oy + place.size * at, place.size * kIndicatorWidth, place.size * length};
  c.scale = place.size / viewport_.scale;
  c.color = place.Apply(kIndicatorColor);
  c.radius = place.size * kIndicatorWidth / 2;
  c.clip = place.clip.Intersect(place.Area(node.width, node.height));
  c.tag = kIndicatorTag;
  Push(c);
}

void DrawList::Text(const Place& place, float width, float height, std::string_view text,
                    float size, bool bold, Align align, Rgba color, std::string_view tag,
                    Rgba outline) {
  if (text.empty() || color.a == 0) return;
  // Laid out at rest size in target pixels, so wrapping does not change while a clip scales it.
  const float rest = viewport_.scale;
  const int px = static_cast<int>(std::lround(size * rest));
  if (px <= 0) return;
  WrapText(text, width * rest, px, bold, *metrics_, lines_);
  const float line_height = metrics_->LineHeight(px, bold);
  float top = (height * rest - line_height * static_cast<float>(lines_.size())) / 2;
  const float k = place.size / rest;
  for (std::string_view line : lines_) {
    if (!line.empty()) {
      const float line_width = metrics_->LineWidth(line, px, bold);
      float left = 0;
      if (align == Align::kCenter) left = (width * rest - line_width) / 2;
      if (align == Align::kRight) left = width * rest - line_width;
      DrawCommand c;
      c.kind = DrawCommand::Kind::kText;
      c.rect = {place.ox + k * left, place.oy + k * top, k * line_width, k * line_height};
      c.scale = k;
      c.color = place.Apply(color);
      c.text = line;
      c.font_px = px;
      c.bold = bold;
      c.outline = outline;
      // It fades with its letters.
      c.outline.a = static_cast<std::uint8_t>(outline.a * c.color.a / 255);
      c.clip = place.clip;
      c.tag = tag;
      c.box = place.Area(width, height);
      Push(c);
    }
    top += line_height;
  }
}

void DrawList::Push(const DrawCommand& command) {
  if (command.color.a == 0 || command.rect.Intersect(command.clip).Empty()) return;
  commands_.push_back(command);
}

void DrawList::AddShape(const Viewport& viewport, Rect canvas_rect, Rgba color, float radius,
                        std::string_view tag) {
  DrawCommand c;
  c.rect = {viewport.x + viewport.scale * canvas_rect.x,
            viewport.y + viewport.scale * canvas_rect.y, viewport.scale * canvas_rect.w,
            viewport.scale * canvas_rect.h};
  c.color = color;
  c.radius = radius * viewport.scale;
  c.clip = viewport.Area();
  c.tag = tag;
  Push(c);
}

void DrawList::AddArt(const Viewport& viewport, Rect canvas_rect, std::string_view art, Rgba color,
                      std::string_view tag) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::kArt;
  c.rect = {viewport.x + viewport.scale * canvas_rect.x,
            viewport.y + viewport.scale * canvas_rect.y, viewport.scale * canvas_rect.w,
            viewport.scale * canvas_rect.h};
  c.color = color;
  c.art = art;
  c.clip = viewport.Area();
  c.tag = tag;
  Push(c);
}

void DrawList::AddText(const Viewport& viewport, Rect canvas_box, std::string_view text, float size,
                       bool bold, Align align, Rgba color, TextMetrics& metrics,
                       std::string_view tag, Rgba outline, float scale) {
  viewport_ = viewport;
  metrics_ = &metrics;
  if (!(scale > 0)) return;
  Place place;
  const float cx = canvas_box.x + canvas_box.w / 2, cy = canvas_box.y + canvas_box.h / 2;
  place.ox = viewport.x + viewport.scale * (cx - scale * canvas_box.w / 2);
  place.oy = viewport.y + viewport.scale * (cy - scale * canvas_box.h / 2);
  place.size = viewport.scale * scale;
  place.clip = viewport.Area();
  Text(place, canvas_box.w, canvas_box.h, text, size, bold, align, color, tag, outline);
}

namespace {

bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The smallest rectangle holding both; an empty one adds nothing.
Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  return {left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top};
}

}  // namespace

bool Damage::Seen::operator==(const Seen& o) const {
  return kind == o.kind && SameRect(rect, o.rect) && SameRect(clip, o.clip) && scale == o.scale &&
         radius == o.radius && color == o.color && outline == o.outline && font_px == o.font_px &&
         bold == o.bold && content == o.content;
}

Damage::Seen Damage::Of(const DrawCommand& c) {
  const std::string_view content = c.kind == DrawCommand::Kind::kArt ? c.art : c.text;
  return {
      c.kind,  OnPixels(c.rect), OnPixels(c.clip), c.scale, c.radius,
      c.color, c.outline,        c.font_px,        c.bold,  std::hash<std::string_view>{}(content)};
}

void Damage::Add(Rect r, const Rect& whole) {
  if (r.Empty()) return;
  // Whole pixels, and one more around for the soft edges of shapes and letters.
  const float left = std::floor(r.x) - 1, top = std::floor(r.y) - 1;
  r = Rect{left, top, std::ceil(r.x + r.w) + 1 - left, std::ceil(r.y + r.h) + 1 - top}.Intersect(
      whole);
  if (r.Empty()) return;
  // Areas that overlap become one, so that no pixel is drawn twice.
  for (std::size_t i = 0; i < areas_.size();) {
    if (!areas_[i].Intersect(r).Empty()) {
      r = Union(r, areas_[i]);
      areas_[i] = areas_.back();
      areas_.pop_back();
      i = 0;
    } else {
      ++i;
    }
  }
  areas_.push_back(r);
  if (areas_.size() > kMaxAreas) {
    Rect all;
    for (const Rect& a : areas_) all = Union(all, a);
    areas_.assign(1, all);
  }
}

Rect Damage::Update(const DrawList& list, const Rect& whole) {
  next_.clear();
  for (const DrawCommand& c : list.commands()) next_.push_back(Of(c));
  areas_.clear();
  const bool everything = !valid_;
  if (valid_) {
    const std::size_t common = std::min(seen_.size(), next_.size());
    // From here on both lists count whole: something came or went at that point, so all that
    // follows it may have moved along. What comes before it is drawn the same in both.
    std::size_t tail = common;
    for (std::size_t i = 0; i < common; ++i) {
      if (seen_[i] == next_[i]) continue;
      if (seen_.size() != next_.size()) {
        tail = i;
        break;
      }
      Add(seen_[i].rect.Intersect(seen_[i].clip), whole);
      Add(next_[i].rect.Intersect(next_[i].clip), whole);
    }
    // What was drawn last, or is drawn now, beyond that (a rising "+1", a notice).
    for (const auto* extra : {&seen_, &next_}) {
      for (std::size_t i = tail; i < extra->size(); ++i) {
        Add((*extra)[i].rect.Intersect((*extra)[i].clip), whole);
      }
    }
  }
  std::swap(seen_, next_);
  valid_ = true;
  if (everything) {
    areas_.clear();
    if (!whole.Empty()) areas_.push_back(whole);
  }
  Rect all;
  for (const Rect& a : areas_) all = Union(all, a);
  return all;
}

namespace {

// Where an object's own top-left corner lands on the canvas, and its scale there.
void CanvasFrame(const Node& node, float& ox, float& oy, float& size) {
  const Node* parent = node.parent();
  if (parent == nullptr) {
    ox = oy = 0;
    size = 1;
    return;
  }
  CanvasFrame(*parent, ox, oy, size);
  if (const ScrollBox* scroll = parent->scroll()) oy -= size * scroll->motion.offset();
  ox += size * (node.x + node.width / 2 - node.scale * node.width / 2);
  oy += size * (node.y + node.height / 2 - node.scale * node.height / 2);
  size *= node.scale;
}

}  // namespace

Rect CanvasRect(const Node& node) {
  float ox, oy, size;
  CanvasFrame(node, ox, oy, size);
  return {ox, oy, size * node.width, size * node.height};
}

namespace {

struct Hit {
  Node* node = nullptr;
};

// Tree order is drawing order, so the last object found under the point is the topmost. A
// scrolling list takes the point itself (so that a drag on it scrolls it) and hands it on to its
// content only inside its frame, where the content shows.
void FindTopmost(Node& node, float ox, float oy, float size, float alpha, const Rect& clip,
                 float px, float py, Hit& hit) {
  if (!node.active()) return;
  const float x = ox + size * (node.x + node.width / 2 - node.scale * node.width / 2);
  const float y = oy + size * (node.y + node.height / 2 - node.scale * node.height / 2);
  const float s = size * node.scale;
  const float a = alpha * std::clamp(node.alpha, 0.0f, 1.0f);
  if (!(a > 0) || !(s > 0)) return;
  const Rect area{x, y, s * node.width, s * node.height};
  const ScrollBox* scroll = node.scroll();
  if ((node.image() != nullptr || node.button() != nullptr || scroll != nullptr) &&
      area.Contains(px, py)) {
    hit.node = &node;
  }
  if (scroll != nullptr) {
    const Rect inside = clip.Intersect(area);
    if (!inside.Contains(px, py)) return;
    const float content_y = y - s * scroll->motion.offset();
    for (Node* child : node.children()) {
      FindTopmost(*child, x, content_y, s, a, inside, px, py, hit);
    }
    return;
  }
  for (Node* child : node.children()) FindTopmost(*child, x, y, s, a, clip, px, py, hit);
}

Node* Topmost(Scene& scene, float canvas_x, float canvas_y) {
  // Objects parked off the canvas are not drawn there, so they take no taps there either.
  const Rect canvas{0, 0, scene.canvas_width, scene.canvas_height};
  if (!canvas.Contains(canvas_x, canvas_y)) return nullptr;
  Hit hit;
  for (Node* child : scene.root().children()) {
    FindTopmost(*child, 0, 0, 1, 1, canvas, canvas_x, canvas_y, hit);
  }
  return hit.node;
}

}  // namespace

Node* HitTest(Scene& scene, float canvas_x, float canvas_y) {
  for (Node* n = Topmost(scene, canvas_x, canvas_y); n != nullptr; n = n->parent()) {
    if (n->button() != nullptr) return n->button()->interactable() ? n : nullptr;
  }
  return nullptr;
}

Node* ScrollAt(Scene& scene, float canvas_x, float canvas_y) {
  for (Node* n = Topmost(scene, canvas_x, canvas_y); n != nullptr; n = n->parent()) {
    // Only a list with somewhere to go takes a drag; a short one leaves it to the list around it.
    if (n->scroll() != nullptr && n->ScrollMax() > 0) return n;
  }
  return nullptr;
}

}  // namespace outpost::engine::render
