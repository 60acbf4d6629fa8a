#include "game/events/event.h"

namespace outpost {

void Event::Describe(Schema& schema) {
  schema.Float("TIMER_EVENT", TIMER_EVENT);
  schema.Int("TIMER_MIN", TIMER_MIN);
  schema.Float("TIMER_SEC", TIMER_SEC);
}

}  // namespace outpost
