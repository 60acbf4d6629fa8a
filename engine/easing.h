// How a value goes from one key to the next, shared by clips and effects.
#pragma once

namespace outpost::engine {

enum class Easing { kLinear, kEaseIn, kEaseOut, kEaseInOut };

/// `t` from 0 to 1, eased: quadratic curves, and ease-in-out is smoothstep (3t² − 2t³),
/// symmetric about the middle.
inline double Ease(Easing easing, double t) {
  switch (easing) {
    case Easing::kLinear:
      return t;
    case Easing::kEaseIn:
      return t * t;
    case Easing::kEaseOut:
      return t * (2 - t);
    case Easing::kEaseInOut:
      return t * t * (3 - 2 * t);
  }
  return t;
}

}  // namespace outpost::engine
