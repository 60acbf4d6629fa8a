// The device services of a desktop or headless host: keys, locale, debug log, player notices.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device.h"

namespace outpost::engine {

struct LocaleInfo {
  std::string language = "en";  // a tag such as "ru-RU"
  char decimal_separator = '.';
};

/// The decimal separator of the C library's locale data for `locale_name`; null when that locale
/// is not installed. The process-wide locale is never changed.
std::optional<char> InstalledDecimalSeparator(const char* locale_name);

/// Reads the user's locale settings (LC_ALL, then LC_NUMERIC for the separator or LC_MESSAGES
/// for the language, then LANG) through `getenv`. The separator comes from `installed` (the C
/// library's locale data) when that locale is installed, else from a table of languages that
/// write a decimal comma.
LocaleInfo DetectLocale(
    const std::function<const char*(const char*)>& getenv,
    const std::function<std::optional<char>(const char*)>& installed = InstalledDecimalSeparator);

class HostDevice final : public Device {
 public:
  static constexpr std::size_t kLogLimit = 256;

  explicit HostDevice(LocaleInfo locale) : locale_(std::move(locale)) {}

  bool KeyWentDown(char key) const override;
  std::string_view SystemLanguage() const override { return locale_.language; }
  char DecimalSeparator() const override { return locale_.decimal_separator; }
  void DebugLog(std::string_view line) override;

  /// The key goes down in the next frame.
  void QueueKey(char key) { queued_.push_back(key); }
  /// Called at the start of a frame: queued keys become this frame's key-downs.
  void BeginFrame();
  /// Drops keys and log: the state of a fresh process.
  void Reset();

  /// The most recent log lines, oldest first.
  const std::deque<std::string>& log() const { return log_; }
  /// Where log lines are also written as they come (stderr in the apps).
  std::function<void(std::string_view)> echo;

 private:
  LocaleInfo locale_;
  std::string queued_;
  std::string down_;
  std::deque<std::string> log_;
};

}  // namespace outpost::engine
