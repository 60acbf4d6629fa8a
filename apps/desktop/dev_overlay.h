// For playtesting (--dev): F1 lays the game's insides over the window: every component's live
// fields, the pending timed calls and the saved keys, in columns, as many pages as the window
// needs; each F1 turns a page, and after the last one the overlay goes.
#pragma once

#include <string>
#include <vector>

#include "apps/common/session.h"
#include "engine/render/draw_list.h"
#include "engine/store/staged_store.h"

namespace outpost::desktop {

class DevOverlay {
 public:
  void NextPage();
  bool shown() const { return page_ >= 0; }

  /// Lays the page over the whole target, in target pixels, `pixel_ratio` of them to a point.
  void AddTo(engine::render::DrawList& list, float target_width, float target_height,
             float pixel_ratio, engine::render::TextMetrics& metrics, app::Session& session,
             const engine::StagedStore& store, int time_scale);

  /// Every line, on whichever page: a heading line stands in brackets.
  const std::vector<std::string>& Lines(app::Session& session, const engine::StagedStore& store);

 private:
  std::string& Line();

  int page_ = -1;
  int pages_ = 1;
  std::string status_;
  std::vector<std::string> lines_;
  std::size_t used_ = 0;
};

}  // namespace outpost::desktop
