// Widths of texts already measured, for a front-end whose fonts measure through a shaper: most
// texts of a picture are the same from one frame to the next, and measuring them again is the
// dearest part of laying it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace outpost::engine::render {

/// Bounded: a fixed number of entries in sets of four, the one used longest ago in its set
/// forgotten first. Once warm it allocates nothing: an entry keeps its buffer for the next text.
class TextWidths {
 public:
  /// Rounded up to a whole number of sets.
  explicit TextWidths(std::size_t capacity = 1024);

  /// The width remembered for the text at that size and weight, or null.
  const float* Find(std::string_view text, int px, bool bold);
  void Remember(std::string_view text, int px, bool bold, float width);

  std::size_t capacity() const { return entries_.size(); }

 private:
  static constexpr std::size_t kWays = 4;
  // A whole paragraph is measured before it is wrapped, and Russian takes two bytes a letter.
  static constexpr std::size_t kTextRoom = 128;
  struct Entry {
    std::uint64_t hash = 0;
    std::uint64_t used = 0;  // 0: empty
    std::string text;
    int px = 0;
    bool bold = false;
    float width = 0;
  };
  static std::uint64_t Hash(std::string_view text, int px, bool bold);
  Entry* Set(std::uint64_t hash) { return &entries_[(hash % (entries_.size() / kWays)) * kWays]; }

  std::vector<Entry> entries_;
  std::uint64_t clock_ = 0;
};

}  // namespace outpost::engine::render
