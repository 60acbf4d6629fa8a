#include "game/hints/countdown_clock.h"

#include <cmath>

#include "game/events/event.h"

namespace outpost {

double CountdownClock::NextChangeAt(double now, float frame) const {
  // Stopped, it starts again only from a tap or a timed call.
  if (event_.TIMER_STOP != 0) return kNever;
  // The minutes fell below zero in the last frame: the run ends in this one.
  if (event_.TIMER_MIN < 0) return now;
  float seconds = event_.TIMER_SEC;
  if (!(seconds >= 0) || !(frame > 0)) return now;
  // The timer shows its seconds rounded to whole ones (an exact half away from zero), and they
  // fall by the frame time in float: counting the frames as the rule does finds the very frame
  // its text turns over (or, past zero, the minute with it), where working the time out ahead
  // would need a margin and a wasted frame at each turn. The bar that goes with it is the draw
  // list's to watch.
  const double shown = std::round(static_cast<double>(seconds));
  // Off the screen (the shop over it) only the minute's turn matters, which may end the run.
  const bool seen = event_.TIMER_EVENT_TEXT == nullptr || event_.TIMER_EVENT_TEXT->Seen();
  constexpr int kMostFrames = 256;
  if ((seen ? 1.5f : seconds + 0.5f) / frame > kMostFrames) {
    // Frames too short to count, or too many: worked out ahead instead.
    return ChangeAhead(now, seen && shown >= 1 ? seconds - (shown - 0.5) : seconds);
  }
  for (int frames = 1; frames <= kMostFrames; ++frames) {
    seconds = seconds - frame;
    if (seconds < 0 || (seen && std::round(static_cast<double>(seconds)) != shown)) {
      // Half a frame short, so a loop counting whole frames wakes in that very frame.
      return now + (frames - 0.5) * static_cast<double>(frame);
    }
  }
  return now;
}

}  // namespace outpost
