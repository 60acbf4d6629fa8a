// The game's components, made once with the scene and living as long as it.
#pragma once

#include <vector>

#include "game/economy/clicker.h"
#include "game/events/event.h"
#include "game/shell/language.h"

namespace outpost {

struct GameComponents {
  Clicker clicker;
  Event event;
  Language language;

  /// The fixed order of start-ups and frame steps; no rule depends on it.
  std::vector<Component*> All() { return {&clicker, &event, &language}; }
};

}  // namespace outpost
