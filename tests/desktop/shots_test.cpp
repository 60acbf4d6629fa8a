// Looks at the screenshots that `outpost --script tests/desktop/shots/NAME.sim --shots DIR`
// wrote (CTest runs those first). Each script is played again here on the same game, so the
// checker knows where every object and line of text was at each shot; then regions of the PNG
// are read back: a panel shows its own colour, a line of text is there in the font's shapes,
// and a Cyrillic line is not the font's missing-glyph boxes.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/common/compose.h"
#include "apps/desktop/fonts.h"
#include "apps/desktop/options.h"
#include "apps/desktop/run.h"
#include "apps/sim/runner.h"

namespace outpost::desktop {
namespace {

using engine::render::DrawCommand;
using engine::render::Rect;

// The look decides two things in the Region test: which of the object's draw commands are
// examined, and how. kText and kOutlined take text commands, kArt takes art commands, and kPanel
// takes those that are neither. Commands of the wrong kind are skipped, so an object made of a
// shape and a text can have a row for each under different tags or shots.
enum class Look {
  kText,      // every line of the label is drawn, in the font's shapes, not as boxes
  kPanel,     // the object shows its own colour
  kOutlined,  // an effect's text: its letters' colour ringed by its outline's, whatever is behind
  kArt,       // the object shows its own picture, not another one
};

struct Check {
  const char* script;  // tests/desktop/shots/SCRIPT.sim, or SCRIPT_phone for its phone run
  const char* shot;
  const char* object;  // a scene object's name, or an overlay's tag
  Look look;
};

// One line per region. Texts that a component writes are checked as they stand at the shot.
constexpr Check kChecks[] = {
    {"english", "home", "CASH_TEXT", Look::kText},
    {"english", "home", "RP_TEXT", Look::kText},
    {"english", "home", "CASH_SEC_TEXT", Look::kText},
    {"english", "home", "RP_SEC_TEXT", Look::kText},
    {"english", "home", "CASH_CLICK_TEXT", Look::kText},
    {"english", "home", "TAP_BUTTON", Look::kPanel},
    {"english", "event", "ADS_BUTTON_0", Look::kPanel},
    {"english", "home", "TOWER_EN", Look::kText},
    {"english", "home", "SHOP_BUTTON", Look::kPanel},
    {"english", "ads", "ADS_PANEL", Look::kPanel},
    {"english", "ads", "ADS_TEXT_EN", Look::kText},
    {"english", "ads", "ADS_CLOSE_BUTTON", Look::kPanel},
    {"english", "home", "SHOP_BADGE", Look::kPanel},
    {"english", "shop", "UPGRADES_TAB", Look::kPanel},
    {"english", "shop", "UPGRADES_TEXT_EN", Look::kText},
    {"english", "shop", "SECURITY_GUARD_TEXT_EN", Look::kText},
    {"english", "shop", "SECURITY_GUARD_COST_TEXT", Look::kText},
    {"english", "trophies", "TROPHY_PANEL", Look::kPanel},
    {"english", "trophies", "SCP_173_REVENUE_TEXT", Look::kText},
    {"english", "trophies", "TROPHY_1_LOCKED_PANEL", Look::kPanel},
    {"english", "trophies", "TROPHIES_TITLE_EN", Look::kText},
    {"english", "trophies", "TROPHY_COUNT_TEXT", Look::kText},
    {"english", "trophies", "TROPHY_0_LOCKED_2", Look::kPanel},
    {"english", "offer", "EVENT_PANEL", Look::kPanel},
    {"english", "offer", "EVENT_0_1_TEXT_EN", Look::kText},
    {"english", "offer", "OK_BUTTON_1", Look::kPanel},
    {"english", "offer", "EVENT_LATER_TEXT_EN", Look::kText},
    {"english", "offer", "EVENT_0_1_TERMS_TEXT", Look::kText},
    {"english", "event", "RUN_NAME_EN_0", Look::kText},
    {"english", "event", "PROGRESSBAR_PANEL", Look::kPanel},
    {"english", "event", "PROGRESSBAR", Look::kPanel},
    {"english", "event", "TIMER_EVENT_TEXT", Look::kText},
    {"english", "bonus", "BONUS_PANEL", Look::kPanel},
    {"english", "bonus", "BONUS_TEXT_EN", Look::kText},
    {"english", "bonus", "BONUS_CASH_TEXT", Look::kText},
    {"english", "gift", "ADS_REVENUE_TEXT_EN_1", Look::kText},
    {"english", "gift", "ADS_BONUS_CASH_TEXT", Look::kText},
    {"english", "gift", "ADS_BONUS_RP_TEXT", Look::kText},
    {"english", "home", "AD_BANNER", Look::kPanel},
    {"english", "home", "AD_BANNER_BADGE", Look::kText},
    {"english", "video", "AD_SCREEN", Look::kPanel},
    {"english", "video", "AD_COUNTDOWN", Look::kText},
    {"english", "interstitial", "AD_SCREEN", Look::kPanel},
    {"english", "interstitial", "AD_INTERSTITIAL", Look::kText},
    {"english", "interstitial", "AD_CLOSE", Look::kPanel},
    {"shop_english", "early_upgrades", "SECURITY_GUARD_GAIN_TEXT", Look::kText},
    {"shop_english", "early_upgrades", "CONTAINMENT_CHAMBER_TEXT_EN_1", Look::kText},
    {"shop_english", "early_upgrades", "CONTAINMENT_CHAMBER_COST_TEXT", Look::kText},
    {"shop_english", "early_research", "CRYOCHAMBER_PRICE_CASH_TEXT", Look::kText},
    {"shop_english", "early_research", "CRYOCHAMBER_PRICE_RP_TEXT", Look::kText},
    {"shop_english", "early_research", "RADAR_GAIN_TEXT", Look::kText},
    {"shop_english", "late_research", "CRYOCHAMBER_DONE_TEXT", Look::kText},
    {"shop_english", "late_research", "ROCKET_FUEL_PRICE_CASH_TEXT", Look::kText},
    {"shop_english", "late_upgrades", "SECURITY_GUARD_LVL_TEXT", Look::kText},
    {"shop_english", "late_upgrades", "TOOL_KIT_HINT", Look::kPanel},
    {"shop_english", "early_upgrades_end", "ROVER_TEXT_EN_2", Look::kText},
    {"shop_english", "early_upgrades_end", "PORTAL_GUN_UNLOCK_TEXT", Look::kText},
    {"shop_english", "early_upgrades_end", "STAGE_PANEL_4_TEXT_EN_1", Look::kText},
    {"shop_english", "early_research_end", "TELEPORT_UNLOCK_TEXT", Look::kText},
    {"shop_english", "early_research_end", "STAGE_PANEL_4_TEXT_EN_2", Look::kText},
    {"shop_english", "late_research_end", "NEW_ELEMENT_DONE_TEXT", Look::kText},
    {"shop_english", "late_research_end", "ISS_PRICE_CASH_TEXT", Look::kText},
    {"shop_english", "late_research_end", "MARS_BASE_UNLOCK_TEXT", Look::kText},
    {"shop_english", "late_research_end", "ISS_GAIN_TEXT", Look::kText},
    {"shop_english", "late_upgrades_end", "ROVER_UNLOCK_TEXT", Look::kText},
    {"shop_english", "late_upgrades_end", "SPACESHIP_TEXT_EN_2", Look::kText},
    {"shop_russian", "early_upgrades", "SECURITY_GUARD_TEXT_RU", Look::kText},
    {"shop_russian", "early_upgrades", "SECURITY_GUARD_GAIN_TEXT", Look::kText},
    {"shop_russian", "early_research", "STAGE_PANEL_1_TEXT_RU_2", Look::kText},
    {"shop_russian", "early_research", "RESEARCHES_TEXT_RU", Look::kText},
    {"shop_russian", "late_research", "CRYOCHAMBER_DONE_TEXT", Look::kText},
    {"shop_russian", "late_research", "ROCKET_FUEL_GAIN_TEXT", Look::kText},
    {"shop_russian", "early_upgrades_end", "PORTAL_GUN_TEXT_RU_2", Look::kText},
    {"shop_russian", "early_upgrades_end", "STAGE_PANEL_4_TEXT_RU_1", Look::kText},
    {"shop_russian", "early_research_end", "TELEPORT_TEXT_RU_2", Look::kText},
    {"shop_russian", "early_research_end", "STAGE_PANEL_4_TEXT_RU_2", Look::kText},
    {"shop_russian", "late_research_end", "NEW_ELEMENT_DONE_TEXT", Look::kText},
    {"shop_russian", "late_research_end", "ISS_TEXT_RU_1", Look::kText},
    {"shop_russian", "late_upgrades_end", "MARS_STATION_TEXT_RU_2", Look::kText},
    {"shop_russian", "late_upgrades_end", "SPACESHIP_UNLOCK_TEXT", Look::kText},
    {"russian", "home", "CASH_CLICK_TEXT", Look::kText},
    {"russian", "home", "CASH_SEC_TEXT", Look::kText},
    {"russian", "home", "TOWER_RU", Look::kText},
    {"russian", "home", "SPACE_STATION_RU", Look::kText},
    {"russian", "ads", "ADS_TEXT_RU", Look::kText},
    {"russian", "shop", "UPGRADES_TEXT_RU", Look::kText},
    {"russian", "shop", "SECURITY_GUARD_TEXT_RU", Look::kText},
    {"russian", "trophies", "SCP_173_REVENUE_TEXT", Look::kText},
    {"russian", "offer", "EVENT_0_1_TEXT_RU", Look::kText},
    {"russian", "offer", "EVENT_LATER_TEXT_RU", Look::kText},
    {"russian", "offer", "EVENT_0_1_TERMS_TEXT", Look::kText},
    {"russian", "event", "RUN_NAME_RU_0", Look::kText},
    {"russian", "trophies", "TROPHIES_TITLE_RU", Look::kText},
    {"russian", "event", "TIMER_EVENT_TEXT", Look::kText},
    {"russian", "bonus", "BONUS_TEXT_RU", Look::kText},
    {"russian", "gift", "ADS_REVENUE_TEXT_RU_1", Look::kText},
    {"russian", "home", "CASH_TEXT", Look::kText},
    {"russian", "video", "AD_COUNTDOWN", Look::kText},
    {"russian", "interstitial", "AD_CLOSE", Look::kText},
    {"purchases_en", "shop", "FINANCIAL_MANAGER_PRICE_EN", Look::kText},
    {"purchases_en", "shop", "FAST_TIMER_PRICE_EN", Look::kText},
    {"purchases_en", "sheet", "PURCHASE_SHEET", Look::kPanel},
    {"purchases_en", "sheet", "PURCHASE_TEST_MARK", Look::kText},
    {"purchases_en", "sheet", "PURCHASE_NAME", Look::kText},
    {"purchases_en", "sheet", "PURCHASE_LINE", Look::kText},
    {"purchases_en", "sheet", "PURCHASE_PRIMARY", Look::kText},
    {"purchases_en", "sheet", "PURCHASE_SECONDARY", Look::kText},
    {"purchases_en", "cancelled", "PURCHASE_LINE", Look::kText},
    {"purchases_en", "cancelled", "PURCHASE_PRIMARY", Look::kText},
    {"purchases_en", "owned", "PURCHASE_LINE", Look::kText},
    {"purchases_en", "owned", "PURCHASE_PRIMARY", Look::kText},
    {"purchases_en", "owned", "PURCHASE_SECONDARY", Look::kText},
    {"purchases_en", "failed", "PURCHASE_LINE", Look::kText},
    {"purchases_ru", "shop", "FINANCIAL_MANAGER_PRICE_RU", Look::kText},
    {"purchases_ru", "shop", "FAST_TIMER_PRICE_RU", Look::kText},
    {"purchases_ru", "sheet", "PURCHASE_SHEET", Look::kPanel},
    {"purchases_ru", "sheet", "PURCHASE_TEST_MARK", Look::kText},
    {"purchases_ru", "sheet", "PURCHASE_NAME", Look::kText},
    {"purchases_ru", "sheet", "PURCHASE_LINE", Look::kText},
    {"purchases_ru", "sheet", "PURCHASE_PRIMARY", Look::kText},
    {"purchases_ru", "sheet", "PURCHASE_SECONDARY", Look::kText},
    {"purchases_ru", "cancelled", "PURCHASE_LINE", Look::kText},
    {"purchases_ru", "cancelled", "PURCHASE_PRIMARY", Look::kText},
    {"purchases_ru", "owned", "PURCHASE_LINE", Look::kText},
    {"purchases_ru", "owned", "PURCHASE_PRIMARY", Look::kText},
    {"purchases_ru", "owned", "PURCHASE_SECONDARY", Look::kText},
    {"purchases_ru", "failed", "PURCHASE_LINE", Look::kText},
    {"settings_english", "panel", "SOUND_BUTTON", Look::kPanel},
    {"settings_english", "panel", "SETTINGS_TITLE_EN", Look::kText},
    {"settings_english", "panel", "SOUND_TEXT", Look::kText},
    {"settings_english", "panel", "VOLUME_TEXT", Look::kText},
    {"settings_english", "panel", "VOLUME_BAR", Look::kPanel},
    {"settings_english", "panel", "MOVE_SAVE_TEXT_EN", Look::kText},
    {"settings_english", "panel", "EXPORT_TEXT_EN", Look::kText},
    {"settings_english", "confirm", "IMPORT_SUMMARY_TEXT", Look::kText},
    {"settings_english", "confirm", "CONFIRM_BUTTON", Look::kPanel},
    {"settings_english", "confirm", "CONFIRM_TEXT_EN", Look::kText},
    {"settings_english", "export", "SETTINGS_MESSAGE_TEXT", Look::kText},
    {"settings_english", "refused", "SETTINGS_MESSAGE_TEXT", Look::kText},
    {"settings_russian", "panel", "SETTINGS_TITLE_RU", Look::kText},
    {"settings_russian", "panel", "SOUND_TEXT", Look::kText},
    {"settings_russian", "panel", "VOLUME_LABEL_RU", Look::kText},
    {"settings_russian", "panel", "MOVE_SAVE_TEXT_RU", Look::kText},
    {"settings_russian", "panel", "IMPORT_TEXT_RU", Look::kText},
    {"settings_russian", "confirm", "IMPORT_SUMMARY_TEXT", Look::kText},
    {"settings_russian", "confirm", "CANCEL_TEXT_RU", Look::kText},
    {"settings_russian", "export", "SETTINGS_MESSAGE_TEXT", Look::kText},
    {"settings_russian", "refused", "SETTINGS_MESSAGE_TEXT", Look::kText},
    {"first_minute_english", "hand", "TAP_BUTTON", Look::kPanel},
    {"first_minute_english", "pulse", "SHOP_BUTTON", Look::kPanel},
    {"first_minute_english", "shop_hint", "SHOP_HINT", Look::kPanel},
    {"first_minute_english", "shop_hint", "SHOP_HINT_TEXT_EN", Look::kText},
    {"first_minute_russian", "shop_hint", "SHOP_HINT", Look::kPanel},
    {"first_minute_russian", "shop_hint", "SHOP_HINT_TEXT_RU", Look::kText},
    {"offers", "short_en", "LAUNCH_SHORT_COVER", Look::kPanel},
    {"offers", "short_en", "LAUNCH_SHORT_TEXT", Look::kText},
    {"offers", "short_en", "EVENT_0_1_TERMS_TEXT", Look::kText},
    {"offers", "short_ru", "LAUNCH_SHORT_TEXT", Look::kText},
    {"offers", "short_ru", "EVENT_0_1_TEXT_RU", Look::kText},
    {"offers", "launch_en", "OK_BUTTON_1", Look::kPanel},
    {"offers", "run_en", "RUN_NAME_EN_0", Look::kText},
    {"offers", "run_en", "TIMER_EVENT_TEXT", Look::kText},
    {"offers", "run_ru", "RUN_NAME_RU_0", Look::kText},
    {"offers", "result_en", "EVENT_0_2_TERMS_TEXT", Look::kText},
    {"offers", "together_en", "EVENT_PANEL", Look::kPanel},
    {"offers", "together_en", "ADS_PANEL", Look::kPanel},
    {"offers", "together_en", "BONUS_PANEL", Look::kPanel},
    {"offers", "together_en", "ADS_BONUS_CASH_TEXT", Look::kText},
    {"offers", "together_en", "EVENT_0_2_TERMS_TEXT", Look::kText},
    {"offers", "together_ru", "EVENT_0_2_TEXT_RU", Look::kText},
    {"offers", "together_ru", "BONUS_TEXT_RU", Look::kText},
    {"offers", "together_ru", "ADS_REVENUE_TEXT_RU_2", Look::kText},
    {"offers_phone", "short_en", "LAUNCH_SHORT_COVER", Look::kPanel},
    {"offers_phone", "short_en", "LAUNCH_SHORT_TEXT", Look::kText},
    {"offers_phone", "short_en", "EVENT_0_1_TERMS_TEXT", Look::kText},
    {"offers_phone", "short_ru", "LAUNCH_SHORT_TEXT", Look::kText},
    {"offers_phone", "short_ru", "EVENT_0_1_TEXT_RU", Look::kText},
    {"offers_phone", "launch_en", "OK_BUTTON_1", Look::kPanel},
    {"offers_phone", "run_en", "RUN_NAME_EN_0", Look::kText},
    {"offers_phone", "run_en", "TIMER_EVENT_TEXT", Look::kText},
    {"offers_phone", "run_ru", "RUN_NAME_RU_0", Look::kText},
    {"offers_phone", "result_en", "EVENT_0_2_TERMS_TEXT", Look::kText},
    {"offers_phone", "together_en", "EVENT_PANEL", Look::kPanel},
    {"offers_phone", "together_en", "ADS_PANEL", Look::kPanel},
    {"offers_phone", "together_en", "BONUS_PANEL", Look::kPanel},
    {"offers_phone", "together_en", "ADS_BONUS_CASH_TEXT", Look::kText},
    {"offers_phone", "together_en", "EVENT_0_2_TERMS_TEXT", Look::kText},
    {"offers_phone", "together_ru", "EVENT_0_2_TEXT_RU", Look::kText},
    {"offers_phone", "together_ru", "BONUS_TEXT_RU", Look::kText},
    {"offers_phone", "together_ru", "ADS_REVENUE_TEXT_RU_2", Look::kText},
    {"base", "stage1_en", "TOWER_EN", Look::kText},
    {"base", "stage1_en", "BASE_STAGE_1", Look::kArt},
    {"base", "stage1_ru", "SPACE_STATION_RU", Look::kText},
    {"base", "stage2_ru", "TOWER_RU", Look::kText},
    {"base", "stage2_ru", "BASE_STAGE_2", Look::kArt},
    {"base", "stage2_en", "SPACE_STATION_EN", Look::kText},
    {"base", "stage4_en", "TOWER_EN", Look::kText},
    {"base", "stage4_en", "BASE_STAGE_4", Look::kArt},
    {"base", "stage4_ru", "SPACE_STATION_RU", Look::kText},
    {"base", "stage4_ru", "BASE_STAGE_4", Look::kArt},
    {"base_phone", "stage1_en", "TOWER_EN", Look::kText},
    {"base_phone", "stage1_en", "BASE_STAGE_1", Look::kArt},
    {"base_phone", "stage1_ru", "SPACE_STATION_RU", Look::kText},
    {"base_phone", "stage2_ru", "TOWER_RU", Look::kText},
    {"base_phone", "stage2_ru", "BASE_STAGE_2", Look::kArt},
    {"base_phone", "stage2_en", "SPACE_STATION_EN", Look::kText},
    {"base_phone", "stage4_en", "TOWER_EN", Look::kText},
    {"base_phone", "stage4_en", "BASE_STAGE_4", Look::kArt},
    {"base_phone", "stage4_ru", "SPACE_STATION_RU", Look::kText},
    {"base_phone", "stage4_ru", "BASE_STAGE_4", Look::kArt},
    {"effects_english", "tap", "TAP_AMOUNT", Look::kOutlined},
    {"effects_english", "tap", "TAP_BUTTON", Look::kPanel},
    {"effects_english", "purchase", "CASH_TEXT", Look::kText},
    {"effects_english", "celebration", "REWARD_FLIGHT", Look::kOutlined},
    {"effects_russian", "tap", "TAP_AMOUNT", Look::kOutlined},
    {"effects_russian", "purchase", "SECURITY_GUARD_TEXT_RU", Look::kText},
    {"effects_russian", "celebration", "REWARD_FLIGHT", Look::kOutlined},
};

// GoogleTest finds this by argument lookup and prints it as the parameter of a failing test, in
// place of the bytes of the struct.
void PrintTo(const Check& check, std::ostream* out) {
  *out << check.script << "/" << check.shot << " " << check.object;
}

// A shot as the game laid it out: its commands, with copies of the texts and art paths they
// view, which go with the game.
struct Layout {
  struct Item {
    // Good for its numbers: rectangle, clip, colours, font size. Its own text, tag and art views
    // must not be read once LayoutsOf has returned, since the runner that held the game is gone by
    // then; the three strings below stand in for them.
    DrawCommand command;
    std::string text;
    // What the checks search by. Several items may share a tag, so a search has to go through the
    // whole list.
    std::string tag;
    std::string art;
  };
  // In the order of the draw list, the game's commands first and then those of the effects.
  std::vector<Item> items;
};

// A phone run has a folder of its own, so offers/short_en.png and offers_phone/short_en.png are
// two pictures of the same moment and do not overwrite each other.
std::string PngPath(const std::string& script, const std::string& shot) {
  return std::string(OUTPOST_SHOTS_DIR) + "/" + script + "/" + shot + ".png";
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error here,
// so the trouble shows up later, as a shot that the layouts do not hold.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Shared ground for the plain tests and for the two parameterised suites below. Fonts and layouts
// are static because playing a script is slow next to checking one region: the first test that
// asks for a script pays for it and the others in the suite reuse the result. GoogleTest runs the
// suite set-up and tear-down once per suite, so each suite starts with an empty cache.
class Shots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    std::string error;
    // Held as a raw pointer so that tear-down decides when the fonts go, not the destruction of
    // statics at exit, which would come after TTF_Quit.
    fonts_ = FontSet::Load(&error).release();
    ASSERT_NE(fonts_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    // The order matters: SDL_ttf fonts have to be closed while the library is still initialised,
    // so the set is deleted before TTF_Quit. Clearing the pointer and the layouts lets the next
    // suite start afresh.
    delete fonts_;
    fonts_ = nullptr;
    layouts_.clear();
    TTF_Quit();
  }

  // Plays the script as outpost did, keeping the layout of each shot.
  static const std::map<std::string, Layout>& LayoutsOf(const std::string& script) {
    // The key is the full name, with any _phone ending, because the two runs have different
    // screens and so different rectangles.
    auto found = layouts_.find(script);
    if (found != layouts_.end()) return found->second;
    // The entry is made before the script is played. A run that fails therefore leaves its entry,
    // perhaps with some shots missing, and later tests get it back without playing the script
    // again. The reference stays good while other scripts are added, since std::map does not move
    // its elements.
    std::map<std::string, Layout>& shots = layouts_[script];
    // NAME_phone is NAME played again on a phone's screen.
    std::string source = script;
    // Six is the length of "_phone": "offers_phone" has 12 characters and is cut to "offers",
    // whose .sim file both runs play. What makes it a phone run comes from the options, which are
    // still read under the full name.
    if (source.ends_with("_phone")) source.resize(source.size() - 6);
    const std::string path =
        std::string(OUTPOST_SOURCE_DIR) + "/tests/desktop/shots/" + source + ".sim";
    const std::string text = ReadFile(path);
    sim::RunnerOptions options = OptionsOf(script);
    // The list and the ads layer are declared outside the callback, which holds them by reference,
    // so they must outlive the run of the script.
    engine::render::DrawList list;
    engine::render::AdLayer ads;
    // Called by the runner when the script reaches a shot. The layout has to be taken at that
    // moment, because the session moves on as soon as the callback returns. It must be in the
    // options before the runner is built from them.
    options.shot = [&](sim::Runner& runner, std::string_view name) {
      // Laid out on the picture that outpost wrote, whatever its size.
      SDL_Surface* png = IMG_Load(PngPath(script, std::string(name)).c_str());
      // A picture that cannot be read leaves no layout behind, so the test that wants it stops
      // with the shot reported as missing.
      if (png == nullptr) return;
      // With the viewport made from the picture's own size, the rectangles come out in that
      // picture's pixels. The tests can then read the picture at those coordinates with no scaling
      // between them.
      const auto viewport = app::GameViewport(runner.session(), float(png->w), float(png->h));
      SDL_FreeSurface(png);
      app::ComposeGame(list, runner.session(), viewport, *fonts_, {}, ads);
      app::ComposeEffects(list, runner.session(), viewport, *fonts_);
      Layout& layout = shots[std::string(name)];
      for (const DrawCommand& c : list.commands())
        layout.items.push_back({c, std::string(c.text), std::string(c.tag), std::string(c.art)});
    };
    // The runner writes to strings, and what it put in err is shown when a step fails. The checks
    // are EXPECT and not ASSERT because a fatal assertion returns without a value, which a
    // function that returns a reference cannot do.
    std::ostringstream out, err;
    sim::Runner runner(options, out, err);
    EXPECT_EQ(runner.Start(), 0) << err.str();
    EXPECT_EQ(runner.RunScript(text, path), 0) << err.str();
    return shots;
  }

  // The script's "# args:" options as outpost took them: CMake wrote them to NAME.args.
  static sim::RunnerOptions OptionsOf(const std::string& script) {
    // Takes the full script name, so offers and offers_phone can differ in their options. A
    // missing file marks the test as failed but reading goes on and yields no arguments.
    std::ifstream in(std::string(OUTPOST_SHOTS_DIR) + "/" + script + ".args");
    if (!in) ADD_FAILURE() << "no " << script << ".args beside the shots";
    std::vector<std::string> args;
    // One argument to a line, so an argument may hold spaces without quoting. Blank lines are
    // dropped and do not become empty arguments.
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) args.push_back(line);
    }
    std::string error;
    const std::optional<Options> options =
        ParseOptions(args, std::string(OUTPOST_SOURCE_DIR) + "/assets/scene.json", &error);
    if (!options) {
      // The failure is recorded first and default options are returned after it, so the run may
      // continue but the test that asked for it can no longer pass.
      ADD_FAILURE() << script << ".args: " << error;
      return {};
    }
    return ScriptRunnerOptions(*options);
  }

  // Owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite.
  static FontSet* fonts_;
  // Script name, then shot name, then layout. Tests keep pointers into it while they run, so it is
  // emptied between suites and not between tests.
  static std::map<std::string, std::map<std::string, Layout>> layouts_;
};

FontSet* Shots::fonts_ = nullptr;
std::map<std::string, std::map<std::string, Layout>> Shots::layouts_;

// A picture file in memory, either a shot or a piece of art. It owns its surface and frees it at
// the end, so it is passed by reference and not copied. The constructor reports nothing: surface
// stays null when the file cannot be read, and callers check that before they ask for a size or a
// pixel.
struct Image {
  SDL_Surface* surface = nullptr;
  explicit Image(const std::string& path) {
    if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
      // Whatever format the file had, the pixels become four bytes in the order red, green, blue,
      // alpha on any machine, which At relies on when it reads them one by one.
      surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(loaded);
    }
  }
  // SDL accepts null here, so an image that failed to load needs no special case.
  ~Image() { SDL_FreeSurface(surface); }
  int w() const { return surface->w; }
  int h() const { return surface->h; }
  // There is no bounds check: the caller keeps x and y inside the picture. Rows are stepped by
  // pitch, not by width times four, as SDL may pad them.
  Rgba At(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

// The largest gap in any one channel, from 0 to 255, with alpha left out. For instance {200, 80,
// 40} against {194, 83, 40} gives 6, which the panel check still takes for the same colour and
// anything larger it does not.
int Difference(Rgba a, Rgba b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Which pixels of a region are ink, as a grid.
struct Mask {
  int w = 0, h = 0;
  // Row by row from the top, w * h entries, the pixel at x, y being entry y * w + x.
  std::vector<bool> ink;
  // Anything outside the grid counts as no ink. Distance depends on that, as it looks past the
  // edges of both masks.
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && ink[y * w + x]; }
  int Count() const { return static_cast<int>(std::count(ink.begin(), ink.end(), true)); }
  // The ink's bounding box: left, top, right, bottom (exclusive); empty when there is none.
  std::array<int, 4> Bounds() const {
    // Starts inside out, so that the first ink pixel sets all four sides: a single one at 3, 2
    // gives {3, 2, 4, 3}. With no ink at all it stays {w, h, 0, 0}, whose width and height are not
    // positive.
    std::array<int, 4> b{w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (!At(x, y)) continue;
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
      }
    }
    return b;
  }
};

// How unlike two masks are once their ink is lined up: 0 the same, 1 nothing in common. A pixel
// of play either way, since the edge of a letter can fall either side of half cover.
double Distance(const Mask& a, const Mask& b) {
  // The two masks may have different sizes and margins. Both are read relative to the top left
  // corner of their own ink, so where a text sits within its region has no effect on the result.
  const auto ba = a.Bounds(), bb = b.Bounds();
  const int w = std::max(ba[2] - ba[0], bb[2] - bb[0]);
  const int h = std::max(ba[3] - ba[1], bb[3] - bb[1]);
  const int total = a.Count() + b.Count();
  // Two empty masks have nothing to compare and count as wholly unlike, so a text that was drawn
  // nowhere cannot pass as a match.
  if (total == 0) return 1;
  int best = total;
  // Tries the nine ways to shift the second mask by up to one pixel and keeps the one with the
  // fewest differing pixels.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      int differ = 0;
      // Goes one pixel beyond the common box on each side. Ink of the second mask that a shift
      // pushes over the edge is still compared there; without the margin a shift could hide it and
      // look better than it is.
      for (int y = -1; y <= h; ++y) {
        for (int x = -1; x <= w; ++x) {
          differ += a.At(ba[0] + x, ba[1] + y) != b.At(bb[0] + x + dx, bb[1] + y + dy);
        }
      }
      best = std::min(best, differ);
    }
  }
  // Differing pixels over the ink of both. Two masks of 100 ink pixels that share 90 differ in 10
  // + 10 places, so the distance is 20 / 200 = 0.1. When one of them is empty, all the ink of the
  // other differs and the distance is 1.
  return static_cast<double>(best) / total;
}

// What the font itself draws for `text`, ink where it covers more than half a pixel.
Mask Rendered(FontSet& fonts, const std::string& text, int px, bool bold) {
  Mask mask;
  SDL_Surface* drawn =
      TTF_RenderUTF8_Blended(fonts.Font(px, bold), text.c_str(), {255, 255, 255, 255});
  // An empty mask has distance 1 from anything, so a text that the font cannot render fails the
  // comparison and does not crash it.
  if (drawn == nullptr) return mask;
  // Blended text is one flat colour with the cover of each pixel in its alpha. In this format
  // alpha is the fourth byte, hence the + 3 below, and over 127 of 255 is more than half covered.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(drawn);
  mask.w = rgba->w;
  mask.h = rgba->h;
  mask.ink.resize(static_cast<std::size_t>(mask.w * mask.h));
  for (int y = 0; y < mask.h; ++y) {
    const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < mask.w; ++x) mask.ink[y * mask.w + x] = row[x * 4 + 3] > 127;
  }
  SDL_FreeSurface(rgba);
  return mask;
}

// The same text with every letter outside ASCII swapped for one the font lacks: what the
// player would see if the font had no Cyrillic.
std::string AsBoxes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // ASCII letters, digits and spaces stay as they are, so a mixed line keeps its real shapes
    // there and differs from the original in the swapped letters alone.
    if (c < 0x80) {
      out += text[i];
    } else if ((c & 0xC0) == 0xC0) {
      // Written for the first byte of a UTF-8 sequence, whose top two bits are set; the bytes that
      // follow it start with 10 and are dropped. So there is one box per character and not per
      // byte: "НЛО" is six bytes and becomes three boxes.
      out += "\xEE\x80\x80";  // U+E000, private use: no glyph in the font
    }
  }
  return out;
}

// Tells whether the comparison with boxes means anything. AsBoxes leaves a pure ASCII text
// unchanged, so both distances would be equal and the demand that one be under half the other
// would fail. The cast is needed because plain char may be signed, which makes such bytes
// negative.
bool HasNonAscii(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// How far a region of a shot is from the art file drawn into it: the largest difference of the
// two cells' mean colours on a coarse grid (so the painter's own scaling does not count), over
// the cells the art covers; a part of the picture that is missing or extra stands out.
double ArtDistance(const Image& shot, int x0, int y0, int x1, int y1, std::string_view art) {
  const Image file(std::string(OUTPOST_SOURCE_DIR) + "/assets/" + std::string(art));
  // 255 is the largest distance there can be, well over the limit of 24, and the failure recorded
  // here names the real cause.
  if (file.surface == nullptr) {
    ADD_FAILURE() << "cannot read " << art << ": " << IMG_GetError();
    return 255;
  }
  // The art is divided at its own size and the shot's region at the size it was drawn, both into
  // the same 16 by 8 cells, so cells are compared by their place in the picture and not pixel by
  // pixel.
  constexpr int kColumns = 16, kRows = 8;
  const auto mean = [](const Image& img, int ax, int ay, int bx, int by, double* alpha) {
    double sum[3] = {0, 0, 0}, a = 0;
    int n = 0;
    // A cell is at least one pixel wide and high, so n is never zero. In a picture 10 pixels wide
    // the first of 16 columns would run from 0 to 10 * 1 / 16 = 0, and is widened to take in pixel
    // 0.
    for (int y = ay; y < std::max(by, ay + 1); ++y) {
      for (int x = ax; x < std::max(bx, ax + 1); ++x) {
        const Rgba p = img.At(x, y);
        sum[0] += p.r;
        sum[1] += p.g;
        sum[2] += p.b;
        a += p.a;
        ++n;
      }
    }
    // Average opacity of the cell, from 0 to 1. It is asked for the art file alone, since the shot
    // is already a finished picture.
    if (alpha != nullptr) *alpha = a / n / 255;
    return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
  };
  double worst = 0;
  int cells = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      double cover = 0;
      // Each cell ends where the next begins, so integer division loses no pixels: 100 columns of
      // pixels are cut at 0, 6, 12 and so on, and the last cell runs from 93 to 100.
      const auto want = mean(file, file.w() * col / kColumns, file.h() * row / kRows,
                             file.w() * (col + 1) / kColumns, file.h() * (row + 1) / kRows, &cover);
      if (cover < 0.99) continue;  // a rounded corner: the background shows through
      const auto got =
          mean(shot, x0 + (x1 - x0) * col / kColumns, y0 + (y1 - y0) * row / kRows,
               x0 + (x1 - x0) * (col + 1) / kColumns, y0 + (y1 - y0) * (row + 1) / kRows, nullptr);
      double cell = 0;
      // The mean of the three channel gaps. The worst cell is kept, not the average of the grid:
      // one cell off by 60 among 128 gives 60 here, while an average would shrink it to less than
      // 0.5 and pass the wrong picture.
      for (int k = 0; k < 3; ++k) cell += std::abs(want[k] - got[k]) / 3;
      worst = std::max(worst, cell);
      ++cells;
    }
  }
  // Art without a single opaque cell has nothing to be judged by, and gets the largest distance so
  // that it cannot pass unseen.
  return cells == 0 ? 255 : worst;
}

// Brings the shared fonts and layouts of Shots together with a row of kChecks as the parameter.
class Region : public Shots, public ::testing::WithParamInterface<Check> {};

TEST_P(Region, ShowsWhatTheSceneHolds) {
  const Check& check = GetParam();
  {
    // The first test of a script plays it here; the others find its layouts ready. The reference
    // and the item pointers taken from it below stay valid until the suite ends.
    const auto& layouts = LayoutsOf(check.script);
    auto shot = layouts.find(check.shot);
    ASSERT_NE(shot, layouts.end()) << "the script has no shot " << check.shot;
    const std::string png = PngPath(check.script, check.shot);
    const auto image = std::make_unique<Image>(png);
    ASSERT_NE(image->surface, nullptr) << "cannot read " << png << ": " << IMG_GetError();

    std::vector<const Layout::Item*> mine;
    for (const auto& item : shot->second.items) {
      if (item.tag == check.object) mine.push_back(&item);
    }
    ASSERT_FALSE(mine.empty()) << check.object << " is not drawn at all in this shot";

    // Counts the commands that had the right kind for the look. Without it, a row whose commands
    // were all skipped would pass having compared nothing, which is why the last check of the test
    // wants more than zero.
    int checked = 0;
    for (const Layout::Item* item : mine) {
      const DrawCommand& c = item->command;
      Rect r = c.rect;
      if (c.kind == DrawCommand::Kind::kText) {
        // Where the painter puts a line at rest: on whole pixels, so the lines above and below
        // stay out of the region.
        r = {std::round(r.x), std::round(r.y), std::round(r.w), std::round(r.h)};
      }
      // Limits the region to what can be seen in the picture. That also keeps the pixel reads
      // below in range, as Image does not check them. An object that is wholly clipped away fails
      // the size checks that follow.
      r = r.Intersect(c.clip).Intersect({0, 0, float(image->w()), float(image->h())});
      // Rounds outward to whole pixels: a rectangle from 10.4 to 30.6 is read from pixel 10 up to,
      // but not including, 31.
      const int x0 = int(std::floor(r.x)), y0 = int(std::floor(r.y));
      const int x1 = int(std::ceil(r.x + r.w)), y1 = int(std::ceil(r.y + r.h));
      ASSERT_GT(x1 - x0, 0);
      ASSERT_GT(y1 - y0, 0);
      if (check.look == Look::kArt) {
        if (c.kind != DrawCommand::Kind::kArt) continue;
        ++checked;
        // The limit of 24 is the one that TheArtCheckerTellsTheBasesStagesApart tries out on
        // matching and other art, so the two have to change together.
        EXPECT_LT(ArtDistance(*image, x0, y0, x1, y1, item->art), 24)
            << "the picture there is not " << item->art;
        continue;
      }
      const bool is_text = c.kind == DrawCommand::Kind::kText;
      // Skips what the look does not ask for. For kPanel the right-hand side is false, so text is
      // skipped; for kText and kOutlined it is true, so shapes are. Art is not text either and
      // would slip through for kPanel, hence the second condition.
      if (is_text != (check.look != Look::kPanel) || c.kind == DrawCommand::Kind::kArt) continue;
      ++checked;
      if (check.look == Look::kOutlined) {
        // Letters in their own colour, and the outline's dark ring around them.
        ASSERT_GT(c.outline.a, 200) << "\"" << item->text << "\" has no outline";
        // Both colours are known from the command, so no background has to be found and the text
        // may fly over anything. A pixel blended between two colours may count for neither.
        int letters = 0, ring = 0;
        for (int y = y0; y < y1; ++y) {
          for (int x = x0; x < x1; ++x) {
            letters += Difference(image->At(x, y), c.color) <= 24;
            ring += Difference(image->At(x, y), c.outline) <= 24;
          }
        }
        // A region of 120 by 30 pixels has an area of 3600, so the letters and the ring must each
        // cover more than 120 pixels.
        const int area = (x1 - x0) * (y1 - y0);
        EXPECT_GT(letters, area / 30) << "\"" << item->text << "\" is hardly there";
        EXPECT_GT(ring, area / 30) << "\"" << item->text << "\" has no ring around its letters";
        continue;
      }
      // The inset of 0.3 of the radius is just enough to clear a round corner, whose arc cuts the
      // diagonal at about 0.293 of the radius from either side. A radius of 12 gives 3.6, rounded
      // up to 4 pixels. The radius is first capped at half the shorter side.
      if (check.look == Look::kPanel) {
        // Inside the rounded corners, a good share of the object is its own colour (what lies
        // on it covers the rest).
        const int inset = int(std::ceil(std::min(c.radius, std::min(r.w, r.h) / 2) * 0.3f));
        int same = 0, all = 0;
        for (int y = y0 + inset; y < y1 - inset; ++y) {
          for (int x = x0 + inset; x < x1 - inset; ++x) {
            ++all;
            // A see-through shape mixes with whatever lies behind it, so its colour in the picture
            // cannot be told from the command, and its pixels are counted without a comparison. An
            // opaque one may be off by 6 in a channel.
            same += c.color.a == 255 ? Difference(image->At(x, y), c.color) <= 6 : 1;
          }
        }
        // Of 4000 pixels more than 1200 must match. A shape so small that the inset leaves no
        // pixels fails too, as 0 is not greater than 0.
        EXPECT_GT(same, all * 3 / 10)
            << "only " << same << " of " << all << " pixels show the colour";
        continue;
      }
      // The background is what most of the region's border shows.
      std::map<std::uint32_t, int> border;
      // Goes along the top and bottom rows, where letters seldom reach, and counts each colour
      // packed into one number: {200, 80, 40} becomes 0xC85028.
      for (int x = x0; x < x1; ++x) {
        for (int y : {y0, y1 - 1}) {
          const Rgba p = image->At(x, y);
          ++border[(p.r << 16) | (p.g << 8) | p.b];
        }
      }
      // The region is known to have at least one column, so the map is not empty. Of colours seen
      // equally often, the one with the smallest packed value is taken.
      const auto most = std::max_element(border.begin(), border.end(),
                                         [](auto& a, auto& b) { return a.second < b.second; });
      const Rgba background{Uint8(most->first >> 16), Uint8(most->first >> 8), Uint8(most->first),
                            255};
      const int contrast = Difference(c.color, background);
      // Ink is told from background by half of this contrast. If the two colours were nearly the
      // same, that half would be too small to separate letters from slight variations in the
      // background.
      ASSERT_GT(contrast, 40) << "\"" << item->text << "\" hardly stands out from its background";
      Mask shot_mask;
      shot_mask.w = x1 - x0;
      shot_mask.h = y1 - y0;
      shot_mask.ink.resize(std::size_t(shot_mask.w * shot_mask.h));
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          // Ink is a pixel that lies more than halfway from the background to the text colour, the
          // same half cover that Rendered uses. With a contrast of 200, a pixel must differ from
          // the background by more than 100.
          shot_mask.ink[(y - y0) * shot_mask.w + (x - x0)] =
              Difference(image->At(x, y), background) * 2 > contrast;
        }
      }
      ASSERT_GT(shot_mask.Count(), 0) << "\"" << item->text << "\" is missing from the picture";
      // Drawn afresh at the size and weight the command asked for. Margins around the letters do
      // not matter, as Distance lines up the ink.
      const Mask font = Rendered(*fonts_, item->text, c.font_px, c.bold);
      const double to_font = Distance(shot_mask, font);
      EXPECT_LT(to_font, 0.2) << "\"" << item->text << "\" does not look like the font's letters";
      if (HasNonAscii(item->text)) {
        // The picture must be more than twice as close to the real letters as to boxes: at a
        // distance of 0.1 from the font, the boxes must be further away than 0.2. The plain limit
        // above could be met by short texts whose boxes happen to resemble them.
        const double to_boxes =
            Distance(shot_mask, Rendered(*fonts_, AsBoxes(item->text), c.font_px, c.bold));
        EXPECT_LT(to_font, to_boxes / 2)
            << "\"" << item->text << "\" looks like missing-glyph boxes";
      }
    }
    EXPECT_GT(checked, 0) << check.object << " draws no "
                          << (check.look == Look::kText ? "text" : "shape");
  }
}

// Names a test by its row, such as english_home_CASH_TEXT. GoogleTest wants these names unique and
// made of letters, digits and underscores, and the look is not part of them, so one object in one
// shot can have a single row.
INSTANTIATE_TEST_SUITE_P(Shots, Region, ::testing::ValuesIn(kChecks),
                         [](const ::testing::TestParamInfo<Check>& param) {
                           return std::string(param.param.script) + "_" + param.param.shot + "_" +
                                  param.param.object;
                         });

// The picture check must tell one stage of the base from the next, or it would pass any art.
TEST_F(Shots, TheArtCheckerTellsTheBasesStagesApart) {
  const auto& layouts = LayoutsOf("base");
  const auto shot = layouts.find("stage1_en");
  ASSERT_NE(shot, layouts.end());
  const Image image(PngPath("base", "stage1_en"));
  ASSERT_NE(image.surface, nullptr);
  // Takes the first command with the tag and returns after it. Getting past the loop means that
  // the object was not in the layout, which is a failure and not a silent pass.
  for (const auto& item : shot->second.items) {
    if (item.tag != "BASE_STAGE_1") continue;
    const Rect& r = item.command.rect;
    const int x0 = int(r.x), y0 = int(r.y), x1 = int(r.x + r.w), y1 = int(r.y + r.h);
    EXPECT_LT(ArtDistance(image, x0, y0, x1, y1, "art/base/stage_1.svg"), 24) << "the same art";
    // The same pixels are held against other stages and have to land on the far side of the limit
    // that the matching one stays under.
    EXPECT_GT(ArtDistance(image, x0, y0, x1, y1, "art/base/stage_2.svg"), 24);
    EXPECT_GT(ArtDistance(image, x0, y0, x1, y1, "art/base/stage_4.svg"), 24);
    return;
  }
  ADD_FAILURE() << "no base picture in the shot";
}

// Each effect mid-flight against the same place once it has ended: where it draws, the picture
// differs, and afterwards nothing of it is drawn.
struct Flight {
  const char* script;
  const char* shot;   // mid-flight
  // Must have the same size as the mid-flight picture and show the same screen, because the two
  // are compared pixel by pixel at equal coordinates; anything else that changed would count as
  // the effect.
  const char* after;  // the same screen once every effect has ended
  const char* tag;    // what it draws, or the object it lights up
};

constexpr Flight kFlights[] = {
    {"effects_english", "tap", "tap_after", "TAP_BURST"},
    {"effects_english", "tap", "tap_after", "TAP_AMOUNT"},
    {"effects_english", "purchase", "purchase_after", "SECURITY_GUARD_BUTTON"},
    {"effects_english", "purchase", "purchase_after", "CASH_TEXT"},
    {"effects_english", "celebration", "celebration_after", "CELEBRATION"},
    {"effects_english", "celebration", "celebration_after", "REWARD_FLIGHT"},
    {"effects_russian", "tap", "tap_after", "TAP_AMOUNT"},
    {"effects_russian", "purchase", "purchase_after", "SECURITY_GUARD_BUTTON"},
    {"effects_russian", "celebration", "celebration_after", "REWARD_FLIGHT"},
};

void PrintTo(const Flight& f, std::ostream* out) {
  *out << f.script << "/" << f.shot << " " << f.tag;
}

class Midflight : public Shots, public ::testing::WithParamInterface<Flight> {};

TEST_P(Midflight, ShowsWhereItDrawsAndLeavesNothingBehind) {
  const Flight& f = GetParam();
  const auto& layouts = LayoutsOf(f.script);
  // Checked before at() is used below, which would throw for a shot that was not recorded.
  ASSERT_TRUE(layouts.count(f.shot) && layouts.count(f.after)) << "missing shots";
  std::vector<Rect> drawn;
  // The places come from the mid-flight layout, and the second picture is then read in those same
  // places, where the effect may no longer have any command.
  for (const auto& item : layouts.at(f.shot).items) {
    if (item.tag == f.tag) drawn.push_back(item.command.rect.Intersect(item.command.clip));
  }
  ASSERT_FALSE(drawn.empty()) << f.tag << " draws nothing mid-flight";
  for (const auto& item : layouts.at(f.after).items) {
    // Every tag with this prefix is treated as part of the tap effect except TAP_BUTTON, which
    // belongs to the screen itself and stays. All effects are looked for, whichever one the row is
    // about. An object that is merely lit up, such as CASH_TEXT, may still be there.
    if (std::string_view(item.tag).starts_with("TAP_") && item.tag != "TAP_BUTTON") {
      ADD_FAILURE() << item.tag << " is still drawn once it has ended";
    }
    EXPECT_NE(item.tag, "CELEBRATION");
    EXPECT_NE(item.tag, "REWARD_FLIGHT");
  }
  const Image mid(PngPath(f.script, f.shot)), after(PngPath(f.script, f.after));
  ASSERT_NE(mid.surface, nullptr);
  ASSERT_NE(after.surface, nullptr);
  // Summed over all the rectangles of the effect, so a small particle that happens to match its
  // background does not fail the test by itself. Where rectangles overlap, a pixel counts once for
  // each.
  int differ = 0, all = 0;
  for (Rect r : drawn) {
    // Parts of an effect can fly past the edge of the picture, and pixels there must not be read.
    r = r.Intersect({0, 0, float(mid.w()), float(mid.h())});
    for (int y = int(r.y); y < int(r.y + r.h); ++y) {
      for (int x = int(r.x); x < int(r.x + r.w); ++x) {
        ++all;
        differ += Difference(mid.At(x, y), after.At(x, y)) > 24;
      }
    }
  }
  // More than a tenth of the pixels must have changed visibly: above 64 of 640. An effect that
  // lies wholly outside the picture gives 0 of 0 and fails as well.
  EXPECT_GT(differ, all / 10) << "only " << differ << " of " << all << " pixels show " << f.tag;
}

// The second shot is left out of the name, so a script, shot and tag together must occur once in
// kFlights.
INSTANTIATE_TEST_SUITE_P(Shots, Midflight, ::testing::ValuesIn(kFlights),
                         [](const ::testing::TestParamInfo<Flight>& param) {
                           return std::string(param.param.script) + "_" + param.param.shot + "_" +
                                  param.param.tag;
                         });

// The checker itself must tell letters from boxes, or it would pass a font without Cyrillic.
TEST_F(Shots, TheCheckerTellsCyrillicFromBoxes) {
  const std::string word = "Крушение НЛО";
  // The premise of AsBoxes: if the font had a glyph for this code, the swapped text would show
  // that glyph and not the missing-glyph box.
  ASSERT_FALSE(TTF_GlyphIsProvided32(fonts_->Font(30, false), 0xE000)) << "U+E000 must be missing";
  const Mask letters = Rendered(*fonts_, word, 30, false);
  const Mask boxes = Rendered(*fonts_, AsBoxes(word), 30, false);
  // A mask against itself matches exactly at the unshifted position, so the distance is 0 with no
  // rounding.
  EXPECT_EQ(Distance(letters, letters), 0);
  // Well above the 0.2 that Region allows, so this word drawn as boxes would already fail the
  // comparison with the font's letters there.
  EXPECT_GT(Distance(letters, boxes), 0.3);
}

}  // namespace
}  // namespace outpost::desktop
