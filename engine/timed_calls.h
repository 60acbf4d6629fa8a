// The queue of timed calls: due time, then the order they were asked for.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace outpost::engine {

struct PendingCall {
  const Component* target;
  std::string_view operation;
  double due;
};

class TimedCalls {
 public:
  /// A call is due at `due` and, with a period above zero, every period after that.
  void Add(Component& target, const OperationInfo& operation, double due, double period);

  /// Runs every call due by `now` (within a microsecond), earliest first, ties in the order they
  /// were asked for. Calls added while running are run too when they are due.
  template <class Invoke>
  void RunDue(double now, Invoke&& invoke) {
    while (!heap_.empty() && heap_.front().due <= now + kTolerance) {
      Entry entry = Pop();
      if (entry.period > 0) {
        Entry next = entry;
        ++next.repeats;
        // From the first due time, so repeating calls do not drift.
        next.due = entry.first_due + static_cast<double>(next.repeats) * entry.period;
        Push(next);
      }
      invoke(*entry.target, *entry.operation);
    }
  }

  /// Pending calls in the order they will run.
  std::vector<PendingCall> Pending() const;
  std::size_t size() const { return heap_.size(); }
  /// When the earliest pending call is due; infinity when none is.
  double NextDue() const;
  void Clear() { heap_.clear(); }

  static constexpr double kTolerance = 1e-6;

 private:
  struct Entry {
    double due;
    std::uint64_t order;  // kept by repeating calls: they were asked for once
    Component* target;
    const OperationInfo* operation;
    double first_due;
    double period;
    std::uint64_t repeats;
  };
  static bool Later(const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
  }
  void Push(const Entry& entry);
  Entry Pop();

  std::vector<Entry> heap_;
  std::uint64_t next_order_ = 0;
};

}  // namespace outpost::engine
