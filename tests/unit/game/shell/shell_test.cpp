// The language choice on the test rig: the first run's pick from the system language, a stored
// choice against a changed system, and the label pairs. Navigation is told by scenarios.
#include "game/shell/language.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/rig.h"
#include "tests/support/values.h"

namespace outpost {
namespace {

using testing::Int;

using engine::StoreContent;
using engine::StoredValue;

// Replaces the last "_EN", which need not end the name: STAGE_PANEL_1_TEXT_EN_1 becomes
// STAGE_PANEL_1_TEXT_RU_1. The name must contain "_EN"; without it rfind finds nothing and replace
// throws.
std::string Twin(std::string_view english) {
  std::string name(english);
  name.replace(name.rfind("_EN"), 3, "_RU");
  return name;
}

// One run of the game with only the language component, on a system whose language the test
// chooses. Passing the committed content of one run to the next stands for a restart.
struct LanguageRig {
  Language language;
  std::unique_ptr<testing::Rig> rig;

  explicit LanguageRig(std::string system_language, StoreContent stored = {}) {
    rig = std::make_unique<testing::Rig>(std::initializer_list<Component*>{&language},
                                         std::move(stored),
                                         engine::LocaleInfo{std::move(system_language), '.'});
    rig->Start();
  }
  bool Active(const std::string& name) { return rig->Object(name).active(); }
};

// The part before the separator must be exactly "ru" in either case. A Russian region is not
// enough ("en-RU"), nor is a longer code that begins the same way ("rus").
TEST(LanguageTest, TheFirstRunTakesRussianOnlyFromARussianSystemAndStoresIt) {
  struct Case {
    const char* tag;
    bool russian;
  };
  const Case cases[] = {
      {"ru", true},     {"ru-RU", true},  {"RU", true},   {"rU_by", true}, {"en", false},
      {"en-RU", false}, {"uk-UA", false}, {"rus", false}, {"r", false},    {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    LanguageRig run(c.tag);
    EXPECT_EQ(run.language.LANGUAGE, c.russian ? 2 : 1);
    // Must hold before the entry is read by index, and also shows that the choice is reported
    // once.
    ASSERT_EQ(run.rig->device().log().size(), 1u);
    EXPECT_EQ(run.rig->device().log()[0],
              c.russian ? "This system is in Russian" : "This system is not in Russian");
    EXPECT_EQ(run.rig->store().committed().at("LANGUAGE"), Int(c.russian ? 2 : 1));
  }
}

TEST(LanguageTest, AStoredChoiceOutlivesAChangeOfSystemLanguage) {
  StoreContent stored;
  {
    LanguageRig first("en-GB");
    stored = first.rig->store().committed();
  }
  LanguageRig later("ru-RU", stored);
  EXPECT_EQ(later.language.LANGUAGE, 1);
  // An empty log means the system language was not looked at again, and the equal store below
  // means nothing was rewritten.
  EXPECT_TRUE(later.rig->device().log().empty());
  EXPECT_EQ(later.rig->store().committed(), stored);
  EXPECT_TRUE(later.rig->store().staged().empty());

  // A stored value that is no language is kept, and no label is touched.
  LanguageRig odd("en", {{"LANGUAGE", Int(7)}});
  EXPECT_EQ(odd.language.LANGUAGE, 7);
  // The pair is set by hand to one shown and one hidden, so a frame that applied either English or
  // its opposite to unknown values would have something to disturb.
  odd.rig->Object("TOWER_RU").SetActive(true);
  odd.rig->Object("TOWER_EN").SetActive(false);
  odd.rig->Frame();
  EXPECT_TRUE(odd.Active("TOWER_RU"));
  EXPECT_FALSE(odd.Active("TOWER_EN"));
}

TEST(LanguageTest, TheFrameAfterASwitchShowsEveryLabelOfTheLanguageAndHidesItsTwin) {
  LanguageRig run("en");
  run.rig->engine().Call(run.language, "RUSSIAN");
  // The choice is committed by the call itself, before any frame has run; the labels wait for the
  // frame.
  EXPECT_EQ(run.rig->store().committed().at("LANGUAGE"), Int(2));
  run.rig->Frame();
  EXPECT_TRUE(run.Active("RUSSIAN_INDICATOR"));
  EXPECT_FALSE(run.Active("ENGLISH_INDICATOR"));
  for (std::string_view english : kEnglishLabels) {
    SCOPED_TRACE(english);
    EXPECT_FALSE(run.Active(std::string(english)));
    EXPECT_TRUE(run.Active(Twin(english)));
  }

  // Whatever else shows or hides a label, the next frame sets it right.
  run.rig->engine().Call(run.language, "ENGLISH");
  run.rig->Object("ADS_REVENUE_TEXT_RU_2").SetActive(true);
  run.rig->Object("STAGE_PANEL_1_TEXT_EN_1").SetActive(false);
  run.rig->Frame();
  EXPECT_TRUE(run.Active("ENGLISH_INDICATOR"));
  EXPECT_FALSE(run.Active("RUSSIAN_INDICATOR"));
  // Checks the whole list again, so that putting the two disturbed labels right has not cost any
  // other pair.
  for (std::string_view english : kEnglishLabels) {
    SCOPED_TRACE(english);
    EXPECT_TRUE(run.Active(std::string(english)));
    EXPECT_FALSE(run.Active(Twin(english)));
  }
}

}  // namespace
}  // namespace outpost
