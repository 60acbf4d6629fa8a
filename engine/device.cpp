#include "engine/device.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>

namespace outpost::engine {

namespace {

const char* FirstSet(const std::function<const char*(const char*)>& getenv,
                     std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

// "ru_RU.UTF-8@euro" -> "ru-RU"; "C" and "POSIX" say nothing about a language.
std::string LanguageTag(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::string tag(locale);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

// Languages whose usual number conventions write a decimal comma, for locales that are set but
// not installed.
bool WritesDecimalComma(std::string_view tag) {
  static constexpr std::array<std::string_view, 40> kComma = {
      "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi",
      "fo", "fr", "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lt", "lv",
      "mk", "nb", "nl", "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq"};
  static constexpr std::array<std::string_view, 8> kMoreComma = {"sr", "sv", "tr", "uk",
                                                                 "uz", "vi", "mn", "tg"};
  std::string_view primary = tag.substr(0, tag.find('-'));
  // Some countries write a point although the language elsewhere writes a comma.
  if (tag == "de-CH" || tag == "it-CH" || tag == "fr-CH") return false;
  return std::find(kComma.begin(), kComma.end(), primary) != kComma.end() ||
         std::find(kMoreComma.begin(), kMoreComma.end(), primary) != kMoreComma.end();
}

char SeparatorOf(const char* locale_name,
                 const std::function<std::optional<char>(const char*)>& installed) {
  std::string tag = LanguageTag(locale_name);
  if (tag.empty()) return '.';
  if (const std::optional<char> separator = installed(locale_name)) return *separator;
  return WritesDecimalComma(tag) ? ',' : '.';
}

}  // namespace

std::optional<char> InstalledDecimalSeparator(const char* locale_name) {
  locale_t loc = newlocale(LC_NUMERIC_MASK, locale_name, static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return std::nullopt;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  const char separator = (radix != nullptr && *radix == ',') ? ',' : '.';
  freelocale(loc);
  return separator;
}

LocaleInfo DetectLocale(const std::function<const char*(const char*)>& getenv,
                        const std::function<std::optional<char>(const char*)>& installed) {
  LocaleInfo info;
  if (const char* messages = FirstSet(getenv, {"LC_ALL", "LC_MESSAGES", "LANG"})) {
    std::string tag = LanguageTag(messages);
    if (!tag.empty()) info.language = tag;
  }
  if (const char* numeric = FirstSet(getenv, {"LC_ALL", "LC_NUMERIC", "LANG"})) {
    info.decimal_separator = SeparatorOf(numeric, installed);
  }
  return info;
}

bool HostDevice::KeyWentDown(char key) const {
  return down_.find(key) != std::string::npos;
}

void HostDevice::DebugLog(std::string_view line) {
  if (log_.size() == kLogLimit) log_.pop_front();
  log_.emplace_back(line);
  if (echo) echo(line);
}

void HostDevice::BeginFrame() {
  down_.swap(queued_);
  queued_.clear();
}

void HostDevice::Reset() {
  queued_.clear();
  down_.clear();
  log_.clear();
}

}  // namespace outpost::engine
