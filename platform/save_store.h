// The persistent key-value store every component saves into.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace outpost {

enum class SaveType { kInt, kFloat };

/// One key of the game's save, the one type it is always written with, and the values the game
/// can hold under it: an int from `lo` to `hi`; a float that is finite and at least `lo` (no
/// game makes a NaN or infinite amount, or a negative price).
struct SaveKey {
  std::string_view name;
  SaveType type;
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
};

/// Flat key-value store; each key holds one 32-bit int or one 32-bit float. Sets are staged in
/// memory and reach durable storage only at Save(), all of them or none.
class SaveStore {
 public:
  virtual bool HasKey(std::string_view key) const = 0;
  /// Only meaningful after HasKey; a key of the other type reads as 0.
  virtual std::int32_t GetInt(std::string_view key) const = 0;
  virtual float GetFloat(std::string_view key) const = 0;
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  /// Staged like any other change: nothing is gone from storage until the next Save().
  virtual void DeleteAll() = 0;
  virtual void Save() = 0;

 protected:
  ~SaveStore() = default;
};

}  // namespace outpost
