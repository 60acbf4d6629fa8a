#include "engine/scene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace outpost::engine {

bool Label::Seen() const {
  return scene_->pictures() == 0 || shown_in_ == scene_->pictures();
}

void Label::SetText(std::string_view text) {
  if (text_ == text) return;
  // In place, so a label rewritten every frame keeps its buffer.
  text_.assign(text);
  // The event's countdown ticks on while the shop covers it: nothing to lay out again for that.
  if (Seen()) scene_->Changed(this);
}

void Label::SetColor(Rgba color) {
  if (color_ == color) return;
  color_ = color;
  if (Seen()) scene_->Changed(this);
}

void Label::SetDrawn(bool drawn) {
  if (drawn_ == drawn) return;
  drawn_ = drawn;
  scene_->Touch();
}

void Image::SetColor(Rgba color) {
  if (color_ == color) return;
  color_ = color;
  scene_->Changed(this);
}

void Image::SetFill(float amount) {
  // A fill computed from a broken amount (0/0) must still draw something sane.
  const float clamped = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
  if (fill_ == clamped) return;
  const double now = scene_->time();
  const bool last_frame_too = fill_changed_at_ == scene_->time_before() && now > fill_changed_at_;
  fill_speed_ = last_frame_too ? (clamped - fill_) / (now - fill_changed_at_) : 0;
  fill_step_ = clamped - fill_;
  fill_changed_at_ = now;
  fill_ = clamped;
  // The event's bar creeps by a hundredth of a pixel a frame: while its end stays on the pixel
  // the last picture put it on, no front-end has to lay the whole picture out again.
  if (shown_in_ != 0 && shown_in_ == scene_->pictures() && fill_ >= shown_low_ &&
      fill_ <= shown_high_) {
    return;
  }
  scene_->Changed(this);
}

void Image::Shown(std::uint64_t picture, float low, float high) const {
  shown_in_ = picture;
  shown_low_ = low;
  shown_high_ = high;
}

double Image::FillLeavesAt(float low, float high) const {
  const double now = scene_->time();
  if (fill_changed_at_ != now) return ChangeSource::kNever;
  // Only the way it goes: a bar turns back only when a timed call or a tap resets it.
  const double gap = fill_speed_ < 0 ? fill_ - low : high - fill_;
  if (!(fill_speed_ != 0) || !(gap > 0)) return now;
  // One frame's step between two floats is off by up to a unit in their last place each: a bar
  // that creeps by a few of those a frame has a speed known only roughly. Early by that much and
  // a little for the rounding on the way, a bar at its end's pixel edge wakes the loop in that
  // very frame, not a frame or two before.
  const float larger = std::max(fill_, fill_ - fill_step_);
  const double unsure = 2 * static_cast<double>(std::nextafter(larger, 2.0f) - larger) /
                        std::abs(static_cast<double>(fill_step_));
  const double seconds = gap / std::abs(fill_speed_);
  return now + seconds * (1 - unsure - 0.002) - 0.002;
}

void Button::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  scene_->Touch();
}

void Animator::Play(std::string_view clip) {
  if (const Clip* found = Find(clip)) Play(*found);
}

void Animator::Play(const Clip& clip) {
  history_[history_count_ % kHistory] = &clip;
  ++history_count_;
  scene_->StartClip(clip);
}

const Clip* Animator::Find(std::string_view name) const {
  for (const Clip& clip : clips) {
    if (clip.name == name) return &clip;
  }
  return nullptr;
}

std::string_view Animator::history(std::size_t i) const {
  const std::size_t size = history_size();
  if (i >= size) return {};
  const std::size_t oldest = history_count_ - size;
  return history_[(oldest + i) % kHistory]->name;
}

std::string_view Animator::last() const {
  const std::size_t size = history_size();
  return size == 0 ? std::string_view{} : history(size - 1);
}

Node::Node(Scene& scene, std::string name, Node* parent)
    : scene_(&scene), name_(std::move(name)), parent_(parent) {}

void Node::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  scene_->Touch();
}

bool Node::Visible() const {
  for (const Node* node = this; node != nullptr; node = node->parent_) {
    if (!node->active_) return false;
  }
  return true;
}

float Node::Get(Property property) const {
  switch (property) {
    case Property::kX:
      return x;
    case Property::kY:
      return y - anchor_dy_;
    case Property::kScale:
      return scale;
    case Property::kAlpha:
      return alpha;
  }
  return 0;
}

void Node::Set(Property property, float value) {
  float* slot = &x;
  switch (property) {
    case Property::kX:
      slot = &x;
      break;
    case Property::kY:
      // Keys are written for the layout's own height; the anchor moves them with the object.
      slot = &y;
      value += anchor_dy_;
      break;
    case Property::kScale:
      slot = &scale;
      break;
    case Property::kAlpha:
      slot = &alpha;
      break;
  }
  if (*slot == value) return;
  *slot = value;
  scene_->Touch();
}

engine::Label& Node::AddLabel() {
  if (!label_) label_ = std::make_unique<engine::Label>(*scene_);
  return *label_;
}

engine::Image& Node::AddImage() {
  if (!image_) image_ = std::make_unique<engine::Image>(*scene_);
  return *image_;
}

engine::Button& Node::AddButton() {
  if (!button_) button_ = std::make_unique<engine::Button>(*scene_);
  return *button_;
}

Animator& Node::AddAnimator() {
  if (!animator_) animator_ = std::make_unique<Animator>(*scene_);
  return *animator_;
}

ScrollBox& Node::AddScroll() {
  if (!scroll_) {
    scroll_ = std::make_unique<ScrollBox>();
    scene_->scrolls_.push_back(this);
  }
  return *scroll_;
}

float Node::ContentHeight() const {
  float bottom = 0;
  for (const Node* child : children_) bottom = std::max(bottom, child->y + child->height);
  return bottom + (scroll_ ? scroll_->padding : 0);
}

ScrollMotion* Node::Scroller() {
  if (!scroll_) return nullptr;
  scroll_->motion.SetExtent(ScrollMax(), height);
  return &scroll_->motion;
}

float Node::ScrollMax() const {
  return std::max(0.0f, ContentHeight() - height);
}

Scene::Scene() {
  nodes_.push_back(std::make_unique<Node>(*this, std::string(), nullptr));
  root_ = nodes_.back().get();
  changes_.reserve(kChangesKept);
}

std::uint64_t Scene::NewPicture() {
  static std::atomic<std::uint64_t> last{0};
  pictures_ = ++last;
  return pictures_;
}

void Scene::Changed(const void* part) {
  ++revision_;
  if (changes_.size() == kChangesKept) {
    // Dropped together: a layout older than all that is left is laid out afresh.
    lost_ = changes_.back().revision;
    changes_.clear();
  }
  changes_.push_back({revision_, part});
}

Node& Scene::CreateNode(std::string name, Node* parent) {
  Node* owner = parent != nullptr ? parent : root_;
  if (!name.empty() && by_name_.count(name) != 0) {
    throw std::logic_error("scene object created twice: " + name);
  }
  nodes_.push_back(std::make_unique<Node>(*this, std::move(name), owner));
  Node* node = nodes_.back().get();
  owner->children_.push_back(node);
  Touch();
  if (!node->name_.empty()) {
    // The key views the node's own name, which lives as long as the node and never changes.
    by_name_.emplace(node->name_, node);
    named_.push_back(node);
  }
  Touch();
  return *node;
}

Node* Scene::Find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

void Scene::StartClip(const Clip& clip) {
  for (const Track& track : clip.tracks) {
    if (track.target == nullptr || track.keys.empty()) continue;
    auto same = std::find_if(drivers_.begin(), drivers_.end(), [&](const Driver& d) {
      return d.track->target == track.target && d.track->property == track.property;
    });
    if (same != drivers_.end()) {
      *same = Driver{&track, now_};
    } else {
      drivers_.push_back(Driver{&track, now_});
    }
  }
}

void Scene::AdvanceClips(double now) {
  now_ = now;
  std::size_t kept = 0;
  for (const Driver& driver : drivers_) {
    const Track& track = *driver.track;
    const double elapsed = now - driver.start;
    track.target->Set(track.property, Evaluate(track, elapsed));
    // A finished track is applied once more, so it rests exactly on its last key.
    if (elapsed < static_cast<double>(track.keys.back().time)) drivers_[kept++] = driver;
  }
  drivers_.resize(kept);
}

bool Scene::FitCanvas(float aspect) {
  if (!std::isfinite(aspect)) return false;
  const float height =
      std::clamp(canvas_width * aspect, layout_height, std::max(layout_height, max_height));
  if (height == canvas_height) return false;
  SetCanvasHeight(height);
  return true;
}

void Scene::SetCanvasHeight(float height) {
  canvas_height = height;
  for (Node* child : root_->children_) Reanchor(*child, height - layout_height);
  // A list that got shorter or taller keeps its offset within its new ends.
  for (Node* node : scrolls_) {
    ScrollMotion& motion = *node->Scroller();
    if (!motion.dragging() && motion.velocity() == 0) motion.JumpTo(motion.offset());
  }
  Touch();
}

void Scene::Reanchor(Node& node, float parent_growth) {
  const float dy = node.anchor == Anchor::kBottom ? parent_growth : 0;
  const float dh = node.anchor == Anchor::kStretch ? parent_growth : 0;
  node.y += dy - node.anchor_dy_;
  node.height += dh - node.anchor_dh_;
  node.anchor_dy_ = dy;
  node.anchor_dh_ = dh;
  for (Node* child : node.children_) Reanchor(*child, dh);
}

bool Scene::InMotion() const {
  if (!drivers_.empty()) return true;
  return std::any_of(scrolls_.begin(), scrolls_.end(),
                     [](const Node* node) { return !node->scroll()->motion.resting(); });
}

void Scene::StepScrolls(double dt) {
  for (Node* node : scrolls_) {
    if (node->scroll_->motion.resting()) continue;
    if (node->Scroller()->Step(dt)) Touch();
  }
}

float Evaluate(const Track& track, double elapsed) {
  const auto& keys = track.keys;
  if (keys.empty()) return 0;
  if (elapsed <= keys.front().time) return keys.front().value;
  if (elapsed >= keys.back().time) return keys.back().value;
  // First key strictly later than now; equal times make a step.
  auto next = std::upper_bound(keys.begin(), keys.end(), elapsed,
                               [](double t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const double t = (elapsed - a.time) / (static_cast<double>(b.time) - a.time);
  const double eased = Ease(track.easing, t);
  return static_cast<float>(a.value + (static_cast<double>(b.value) - a.value) * eased);
}

}  // namespace outpost::engine
