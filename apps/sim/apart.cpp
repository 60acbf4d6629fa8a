/*
 * Each check rebuilds the draw list, folds the commands tagged with a watched name into one
 * rectangle per name, then compares the rectangles pair by pair. Slot i of seen_ belongs to
 * names_[i], so the two vectors must keep the same length and order. Check never looks a name up
 * in the scene; Unknown does that separately.
 */
#include "apps/sim/apart.h"

#include <algorithm>

#include "platform/number_text.h"

namespace outpost::sim {

namespace {

using engine::render::DrawCommand;
using engine::render::Rect;

// Where the lines of a label fall does not matter here, only its box.
class NoMetrics final : public engine::render::TextMetrics {
 public:
  float Width(std::string_view, int, bool) override { return 0; }
  float LineHeight(int px, bool) override { return static_cast<float>(px); }
};

// Covers the gap between the two as well: {0, 0, 10, 10} and {20, 5, 10, 10} give {0, 0, 30, 15}.
Rect Union(const Rect& a, const Rect& b) {
  const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

std::string Number(double value) {
  char digits[numtext::kMaxShortest];
  return std::string(digits, numtext::WriteShortest(static_cast<float>(value), digits));
}

std::string Show(const std::string& name, const Rect& r) {
  return name + " [" + Number(r.x) + ", " + Number(r.y) + ", " + Number(r.w) + ", " + Number(r.h) +
         "]";
}

// Edges that touch, or cross by less than a hair of rounding, are apart.
constexpr float kOverlap = 0.01f;

}  // namespace

// names_ is declared before seen_, so it is already filled when its size is read here.
ApartCheck::ApartCheck(std::vector<std::string> names)
    : names_(std::move(names)), seen_(names_.size()) {}

std::vector<std::string> ApartCheck::Unknown(engine::Scene& scene) const {
  std::vector<std::string> unknown;
  for (const std::string& name : names_) {
    if (scene.Find(name) == nullptr) unknown.push_back(name);
  }
  return unknown;
}

std::string ApartCheck::Check(app::Session& session) {
  engine::Scene& scene = session.scene();
  // The canvas one unit a pixel: rectangles in the layout's own units.
  const auto viewport = engine::render::Viewport::Fit(scene.canvas_width, scene.canvas_height,
                                                      scene.canvas_width, scene.canvas_height);
  NoMetrics metrics;
  list_.Build(scene, viewport, metrics);
  // Old rectangles may stay: the first piece drawn in this pass overwrites them.
  for (Seen& seen : seen_) seen.shown = false;
  for (const DrawCommand& c : list_.commands()) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      // The search goes on after a match, so a name listed twice fills both slots and overlaps
      // itself.
      if (c.tag != names_[i]) continue;
      const Rect drawn = (c.kind == DrawCommand::Kind::kText ? c.box : c.rect).Intersect(c.clip);
      if (drawn.Empty()) continue;
      seen_[i].rect = seen_[i].shown ? Union(seen_[i].rect, drawn) : drawn;
      seen_[i].shown = true;
    }
  }
  for (std::size_t i = 0; i < seen_.size(); ++i) {
    for (std::size_t j = i + 1; j < seen_.size(); ++j) {
      if (!seen_[i].shown || !seen_[j].shown) continue;
      const Rect both = seen_[i].rect.Intersect(seen_[j].rect);
      // Both sides must exceed the tolerance: a shared strip 0.005 wide and 50 high still counts
      // as apart.
      if (both.w > kOverlap && both.h > kOverlap) {
        return Show(names_[i], seen_[i].rect) + " overlaps " + Show(names_[j], seen_[j].rect);
      }
    }
  }
  return {};
}

}  // namespace outpost::sim
