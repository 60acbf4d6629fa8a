// Objects that must never overlap on screen, checked after every frame the runner plays: their
// rectangles as the draw list lays them out on the canvas, each the union of what the object
// itself draws (a shape, a picture, a label's box) inside what is on screen. A panel parked off
// the canvas or hidden draws nothing and overlaps nothing.
#pragma once

#include <string>
#include <vector>

#include "apps/common/session.h"
#include "engine/render/draw_list.h"

namespace outpost::sim {

class ApartCheck {
 public:
  explicit ApartCheck(std::vector<std::string> names);

  /// The names that are no object of the scene; empty when all are.
  std::vector<std::string> Unknown(engine::Scene& scene) const;
  /// Empty while every two are apart; else the first two that overlap and where.
  std::string Check(app::Session& session);

 private:
  struct Seen {
    engine::render::Rect rect;
    bool shown = false;
  };
  std::vector<std::string> names_;
  std::vector<Seen> seen_;
  engine::render::DrawList list_;
};

}  // namespace outpost::sim
