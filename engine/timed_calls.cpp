/*
 * Keeps pending calls in a binary heap ordered by Later, so the earliest sits at the front for
 * NextDue to read and RunDue to pop.
 */
#include "engine/timed_calls.h"

#include <algorithm>
#include <limits>

namespace outpost::engine {

void TimedCalls::Add(Component& target, const OperationInfo& operation, double due, double period) {
  // `due` goes in twice: the first moves on with each repeat, the second stays as the base repeats
  // are counted from.
  Push({due, next_order_++, &target, &operation, due, period, 0});
}

double TimedCalls::NextDue() const {
  // Within the tolerance it runs in an earlier frame than its own time.
  return heap_.empty() ? std::numeric_limits<double>::infinity() : heap_.front().due - kTolerance;
}

void TimedCalls::Push(const Entry& entry) {
  heap_.push_back(entry);
  std::push_heap(heap_.begin(), heap_.end(), Later);
}

TimedCalls::Entry TimedCalls::Pop() {
  // Undefined on an empty heap; RunDue checks before calling.
  std::pop_heap(heap_.begin(), heap_.end(), Later);
  Entry entry = heap_.back();
  heap_.pop_back();
  return entry;
}

std::vector<PendingCall> TimedCalls::Pending() const {
  std::vector<Entry> sorted = heap_;
  // Arguments swapped, since Later alone would sort latest first.
  std::sort(sorted.begin(), sorted.end(),
            [](const Entry& a, const Entry& b) { return Later(b, a); });
  std::vector<PendingCall> out;
  out.reserve(sorted.size());
  for (const Entry& e : sorted) out.push_back({e.target, e.operation->name, e.due});
  return out;
}

}  // namespace outpost::engine
