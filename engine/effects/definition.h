// What an effect is, as the scene file writes it: a burst of particles and tweens of place,
// scale and colour, under a name the game plays it by. The loader checks every value.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/easing.h"
#include "platform/ui.h"

namespace outpost::engine::effects {

/// A particle's colour at a share of its life: 0 as it is born, 1 as it goes.
struct ColorKey {
  float at = 0;
  Rgba color;
};

struct Particles {
  int count = 0;
  /// Canvas units a second at launch; each particle takes between 60% and all of it.
  float speed = 0;
  /// Degrees around `direction` that the particles leave in (360: every way).
  float spread = 360;
  /// Degrees: 0 to the right, -90 straight up.
  float direction = -90;
  /// Canvas units a second per second, downwards.
  float gravity = 0;
  float life = 1;
  /// Canvas units across.
  float size = 16;
  std::vector<ColorKey> colors = {};
  /// Art relative to the scene file's folder; empty for a round dot.
  std::string image = {};
};

enum class TweenProperty {
  kOffset,  // [dx, dy] canvas units from where the effect started
  kPath,    // the share of the way from where it started to where it goes
  kScale,   // the text's, or the object's drawn size, 1 at rest
  kColor,   // the text's colour, or a tint over the object ([r, g, b, a], a its strength)
};

struct TweenKey {
  float time = 0;
  std::array<float, 4> value{};
};

struct Tween {
  TweenProperty property = TweenProperty::kScale;
  Easing easing = Easing::kLinear;
  std::vector<TweenKey> keys;
};

/// How an effect's own text is drawn.
struct TextLook {
  float size = 40;
  bool bold = true;
  /// Around every letter, so the text reads on any background; transparent for none.
  Rgba outline{0, 0, 0, 0};
};

/// Plays that come quickly after each other step sideways, right and left in turn, rather than
/// landing on one spot.
struct Crowd {
  float seconds = 0;
  float step = 0;
  int most = 0;
};

struct Definition {
  std::string name;
  std::optional<Particles> particles;
  std::vector<Tween> tweens;
  TextLook text;
  Crowd crowd;
  /// It holds its last keys once it gets there, until it is stopped (a button held down).
  bool hold = false;
  /// Until the last of its tweens' keys or the end of its particles' life.
  float length = 0;
};

}  // namespace outpost::engine::effects
