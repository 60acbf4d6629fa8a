// The record a simulated service keeps of what it was asked, for a run to be read back: the
// latest calls, oldest first, each with its game time. Every slot and its text are made when the
// record is, so recording a call in the middle of a frame allocates nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace outpost::engine {

struct RecordedCall {
  double time = 0;
  std::string call;  // "load-interstitial", "approve test-1 fast_timer"
};

class CallRecord {
 public:
  static constexpr std::size_t kLimit = 256;
  /// Longer than any call our services write; a longer one (a pasted app key) grows its slot once.
  static constexpr std::size_t kTextRoom = 96;

  class Iterator {
   public:
    Iterator(const CallRecord& record, std::size_t i) : record_(&record), i_(i) {}
    const RecordedCall& operator*() const { return (*record_)[i_]; }
    const RecordedCall* operator->() const { return &(*record_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return i_ == other.i_; }

   private:
    const CallRecord* record_;
    std::size_t i_;
  };

  CallRecord() : slots_(kLimit) {
    for (RecordedCall& slot : slots_) slot.call.reserve(kTextRoom);
  }

  /// A call at `time`, in the place of the oldest once the record is full: its text comes back
  /// empty for the caller to write.
  std::string& Add(double time) {
    RecordedCall& slot = slots_[(first_ + size_) % kLimit];
    if (size_ == kLimit) {
      first_ = (first_ + 1) % kLimit;
    } else {
      ++size_;
    }
    slot.time = time;
    slot.call.clear();
    return slot.call;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  /// The i-th oldest call kept.
  const RecordedCall& operator[](std::size_t i) const { return slots_[(first_ + i) % kLimit]; }
  const RecordedCall& front() const { return (*this)[0]; }
  const RecordedCall& back() const { return (*this)[size_ - 1]; }
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, size_}; }

 private:
  std::vector<RecordedCall> slots_;
  std::size_t first_ = 0;
  std::size_t size_ = 0;
};

}  // namespace outpost::engine
