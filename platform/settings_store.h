// The player's own settings (sound, what the first minute has already shown), kept apart from
// the game's save: the save holds the rules' keys alone, so a save moved between machines
// means the same game there.
#pragma once

#include <string_view>

namespace outpost {

/// A few named values, each a flag or a number. A name never set, or set with the other type,
/// reads as the fallback given; a set reaches storage at once. A number is finite: a
/// NaN or infinity is not kept.
class SettingsStore {
 public:
  virtual bool GetFlag(std::string_view name, bool fallback) const = 0;
  virtual double GetNumber(std::string_view name, double fallback) const = 0;
  virtual void SetFlag(std::string_view name, bool value) = 0;
  virtual void SetNumber(std::string_view name, double value) = 0;

 protected:
  ~SettingsStore() = default;
};

}  // namespace outpost
