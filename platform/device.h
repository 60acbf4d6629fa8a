// Services of the device the game runs on.
#pragma once

#include <string_view>

namespace outpost {

/// The key that wipes the whole save (the shop's frame step asks for it); the engine lets it
/// through in developer mode only.
inline constexpr char kResetKey = 'M';

/// Keyboard, locale and log of the device.
class Device {
 public:
  /// True in the one frame in which the key (an upper-case letter) went down.
  virtual bool KeyWentDown(char key) const = 0;
  /// The system language as a tag such as "ru-RU" or "en".
  virtual std::string_view SystemLanguage() const = 0;
  /// The decimal separator of the device's number conventions: '.' or ','.
  virtual char DecimalSeparator() const = 0;
  virtual void DebugLog(std::string_view line) = 0;

 protected:
  ~Device() = default;
};

/// Seconds of game time since the previous frame.
class FrameClock {
 public:
  virtual float FrameTime() const = 0;

 protected:
  ~FrameClock() = default;
};

}  // namespace outpost
