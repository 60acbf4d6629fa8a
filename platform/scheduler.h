// Timed calls of a component's operations, by name.
#pragma once

#include <string_view>

namespace outpost {

class Component;

/// Asking for a call adds it; pending calls are never replaced, merged or cancelled.
/// The operation is looked up in the target's operation table.
class Scheduler {
 public:
  virtual void CallOnce(Component& target, std::string_view operation, double delay) = 0;
  virtual void CallRepeating(Component& target, std::string_view operation, double first_delay,
                             double period) = 0;

 protected:
  ~Scheduler() = default;
};

}  // namespace outpost
