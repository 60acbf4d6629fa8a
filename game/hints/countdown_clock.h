// When the event's countdown next changes the picture, for a front-end that sleeps between
// changes. It reads the Event's fields and writes nothing.
#pragma once

#include "platform/change_source.h"

namespace outpost {

class Event;

class CountdownClock final : public ChangeSource {
 public:
  explicit CountdownClock(const Event& event) : event_(event) {}
  double NextChangeAt(double now, float frame) const override;

 private:
  const Event& event_;
};

}  // namespace outpost
