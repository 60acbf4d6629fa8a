// How a part that changes the picture by itself, as game time passes and with nobody touching
// the game, tells the front-end's loop when it next needs a frame. A window at rest sleeps until
// the earliest of these instead of waking sixty times a second; it still steps every frame on
// the way, so the rules see the same frames either way. A countdown, an effect that plays, a
// clip or a list in motion all say so through this one question.
#pragma once

#include <limits>

namespace outpost {

class ChangeSource {
 public:
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  /// The earliest game time at which this part may change what is drawn: `now` (or earlier)
  /// while it changes every frame, kNever while only input or a timed call can set it going.
  /// Early is safe (the loop wakes, looks and asks again); late shows a change late. `frame` is
  /// the last frame's length: a loop that sleeps runs the frames meanwhile at that length.
  virtual double NextChangeAt(double now, float frame) const = 0;

 protected:
  ~ChangeSource() = default;
};

/// The time to answer for a change worked out ahead from how something goes (a countdown, a bar
/// at its speed) that lands `seconds` from now: a little early, for the rounding on the way.
inline double ChangeAhead(double now, double seconds) {
  return now + seconds * 0.99 - 0.02;
}

}  // namespace outpost
