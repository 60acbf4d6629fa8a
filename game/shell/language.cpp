#include "game/shell/language.h"

#include <string>

#include "game/save/keys.h"

namespace outpost {

namespace {

// Every English name carries its "_EN" last but for a "_<digit>" ending, so the twin's name is
// never in doubt.
consteval bool TwinsAreWellNamed() {
  for (std::string_view name : kEnglishLabels) {
    const std::size_t at = name.rfind("_EN");
    if (at == std::string_view::npos) return false;
    const std::string_view rest = name.substr(at + 3);
    if (!rest.empty() &&
        !(rest.size() == 2 && rest[0] == '_' && rest[1] >= '0' && rest[1] <= '9')) {
      return false;
    }
  }
  return true;
}
static_assert(TwinsAreWellNamed());

// Built once and kept: the schema refers to the names by view.
const std::array<std::string, kEnglishLabels.size()>& RussianLabels() {
  static const auto names = [] {
    std::array<std::string, kEnglishLabels.size()> twins;
    for (std::size_t i = 0; i < kEnglishLabels.size(); ++i) {
      twins[i] = std::string(kEnglishLabels[i]);
      twins[i].replace(twins[i].rfind("_EN"), 3, "_RU");
    }
    return twins;
  }();
  return names;
}

// The primary subtag of "ru", "ru-RU", "RU_ru" ...
bool IsRussian(std::string_view tag) {
  const std::string_view primary = tag.substr(0, tag.find_first_of("-_"));
  return primary.size() == 2 && (primary[0] == 'r' || primary[0] == 'R') &&
         (primary[1] == 'u' || primary[1] == 'U');
}

}  // namespace

void Language::Describe(Schema& s) {
  s.Int(OUTPOST_FIELD(LANGUAGE), Origin::kComponent);
  s.Object(OUTPOST_FIELD(ENGLISH_INDICATOR));
  s.Object(OUTPOST_FIELD(RUSSIAN_INDICATOR));
  for (std::size_t i = 0; i < kEnglishLabels.size(); ++i) s.Object(kEnglishLabels[i], EN_LABELS[i]);
  const auto& russian = RussianLabels();
  for (std::size_t i = 0; i < russian.size(); ++i) s.Object(russian[i], RU_LABELS[i]);

  s.Op<&Language::ENGLISH>("ENGLISH");
  s.Op<&Language::RUSSIAN>("RUSSIAN");
}

void Language::Start() {
  if (Store().HasKey("LANGUAGE")) {
    LANGUAGE = Store().GetInt("LANGUAGE");
    return;
  }
  const bool russian = IsRussian(Device().SystemLanguage());
  Device().DebugLog(russian ? "This system is in Russian" : "This system is not in Russian");
  Choose(russian ? kRussian : kEnglish);
}

void Language::ENGLISH() {
  Choose(kEnglish);
}
void Language::RUSSIAN() {
  Choose(kRussian);
}

void Language::Choose(std::int32_t language) {
  LANGUAGE = language;
  save::Write(Store(), "LANGUAGE", LANGUAGE);
  Store().Save();
}

void Language::Step() {
  if (LANGUAGE == kEnglish) Apply(true);
  if (LANGUAGE == kRussian) Apply(false);
}

// Both branches handle every label together with its twin, so whatever else showed or hid one
// is set right again.
void Language::Apply(bool english) {
  ENGLISH_INDICATOR->SetActive(english);
  RUSSIAN_INDICATOR->SetActive(!english);
  for (UiObject* label : EN_LABELS) label->SetActive(english);
  for (UiObject* label : RU_LABELS) label->SetActive(!english);
}

}  // namespace outpost
