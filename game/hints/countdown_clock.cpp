#include "game/hints/countdown_clock.h"

#include <cmath>

#include "game/events/event.h"

namespace outpost {

double CountdownClock::NextChangeAt(double now) const {
  // Stopped, it starts again only from a tap or a timed call.
  if (event_.TIMER_STOP != 0) return kNever;
  // The timer shows its seconds rounded to whole ones, and they fall by the frame time: its text
  // turns over (at zero the minute with it, or the run ends) where they pass a multiple of a
  // half. The bar that goes with it is the draw list's to watch, where its pixels are known.
  const double seconds = event_.TIMER_SEC;
  if (!(seconds >= 0)) return now;
  return ChangeAhead(now, seconds - std::floor(seconds * 2) / 2);
}

}  // namespace outpost
