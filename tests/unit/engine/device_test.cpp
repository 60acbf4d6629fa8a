// The user's language and decimal separator from the locale settings, whatever locales this
// machine has installed.
#include "engine/device.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace outpost::engine {
namespace {

using Env = std::vector<std::pair<const char*, const char*>>;

// Stands in for the C function with a fixed list, so the result does not depend on the machine's
// environment. A name that is not listed gives null, as an unset variable would.
std::function<const char*(const char*)> Getenv(const Env& env) {
  return [env](const char* name) -> const char* {
    for (const auto& [key, value] : env) {
      if (std::string_view(key) == name) return value;
    }
    return nullptr;
  };
}

// A machine with exactly these locales installed, each with its separator.
std::function<std::optional<char>(const char*)> Installed(std::map<std::string, char> locales) {
  return [locales](const char* name) -> std::optional<char> {
    auto found = locales.find(name);
    if (found == locales.end()) return std::nullopt;
    return found->second;
  };
}

TEST(LocaleTest, WithoutInstalledLocalesTheLanguageTellsTheSeparator) {
  struct Case {
    Env env;
    std::string language;
    char separator;
  };
  // LC_MESSAGES goes before LANG for the language, LC_NUMERIC before LANG for the separator, and
  // LC_ALL before LANG for both. Encoding and modifier are dropped, so "uk_UA.UTF-8@euro" becomes
  // "uk-UA". The region can matter: de_DE has a comma, de_CH a point.
  const Case cases[] = {
      {{}, "en", '.'},
      {{{"LANG", ""}}, "en", '.'},
      {{{"LANG", "C.UTF-8"}}, "en", '.'},
      {{{"LANG", "POSIX"}}, "en", '.'},
      {{{"LANG", "ru_RU.UTF-8"}}, "ru-RU", ','},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_NUMERIC", "en_US.UTF-8"}}, "de-DE", '.'},
      {{{"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, "ru-RU", '.'},
      {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8"}}, "fr-FR", ','},
      {{{"LANG", "pt_BR"}}, "pt-BR", ','},
      {{{"LANG", "uk_UA.UTF-8@euro"}}, "uk-UA", ','},
      {{{"LANG", "de_CH.UTF-8"}}, "de-CH", '.'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const LocaleInfo info = DetectLocale(Getenv(c.env), Installed({}));
    EXPECT_EQ(info.language, c.language);
    EXPECT_EQ(info.decimal_separator, c.separator);
  }
}

TEST(LocaleTest, AnInstalledLocaleOfTheNumericSettingWinsOverTheTable) {
  // The Russian locale is given a point here, against the comma expected for it without installed
  // locales, so a pass can only come from the installed data.
  const auto installed = Installed({{"en_DK.UTF-8", ','}, {"ru_RU.UTF-8", '.'}});
  EXPECT_EQ(DetectLocale(Getenv({{"LANG", "en_DK.UTF-8"}}), installed).decimal_separator, ',');
  EXPECT_EQ(DetectLocale(Getenv({{"LANG", "ru_RU.UTF-8"}}), installed).decimal_separator, '.');
  // Only the setting that decides numbers is looked up.
  const LocaleInfo mixed =
      DetectLocale(Getenv({{"LANG", "ru_RU.UTF-8"}, {"LC_NUMERIC", "en_DK.UTF-8"}}), installed);
  EXPECT_EQ(mixed.language, "ru-RU");
  EXPECT_EQ(mixed.decimal_separator, ',');
}

TEST(LocaleTest, TheCLibrarysDataIsReadWithoutChangingTheProcessLocale) {
  // "C" is there on every machine; a made-up name is there on none.
  EXPECT_EQ(InstalledDecimalSeparator("C"), '.');
  EXPECT_EQ(InstalledDecimalSeparator("xx_YY.UTF-8"), std::nullopt);
  // A null second argument only asks for the current setting. A C program starts in the "C"
  // locale, so this holds as long as nothing else in the test process sets another.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

}  // namespace
}  // namespace outpost::engine
