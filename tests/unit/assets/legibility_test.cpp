// Every text of the real game reads against what is drawn behind it: a contrast of at least
// 4.5 to 1, worked out from the draw list in states a player meets (a new game and its first
// offer, mid-game with a run going, the shop's two lists late in a game, the trophies, the
// bonus and the gift offer up), in both languages, on the desktop's canvas and a phone's screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "apps/common/compose.h"
#include "apps/sim/runner.h"

namespace outpost {
namespace {

using engine::render::DrawCommand;
using engine::render::DrawList;
using engine::render::Rect;

// Sizes near enough to a real font's for where the lines fall.
class RoughMetrics final : public engine::render::TextMetrics {
 public:
  float Width(std::string_view text, int px, bool bold) override {
    std::size_t letters = 0;
    for (char c : text) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return static_cast<float>(letters) * static_cast<float>(px) * (bold ? 0.62f : 0.56f);
  }
  float LineHeight(int px, bool) override { return static_cast<float>(px) * 1.17f; }
};

struct Colour {
  double r, g, b;
};

Colour Over(Colour below, Rgba above) {
  const double a = above.a / 255.0;
  return {above.r * a + below.r * (1 - a), above.g * a + below.g * (1 - a),
          above.b * a + below.b * (1 - a)};
}

double Luminance(Colour c) {
  const auto channel = [](double v) {
    v /= 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double Contrast(Colour a, Colour b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool Covers(const DrawCommand& c, float x, float y) {
  return c.rect.Contains(x, y) && c.clip.Contains(x, y);
}

struct Finding {
  std::string where;
  double contrast;
};

// The worst contrast of each text at three points along its line, against the shapes drawn
// before it there. A text with a shape at least half opaque drawn over it is behind a dimming
// panel or hidden, and is not asked to read; fainter shades over it count on both sides. Art
// behind a text is no background we can know: that is a finding of its own.
void CheckPicture(const DrawList& list, const std::string& state, std::vector<Finding>& out) {
  const auto& commands = list.commands();
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const DrawCommand& text = commands[i];
    if (text.kind != DrawCommand::Kind::kText || text.color.a == 0) continue;
    double worst = 1e9;
    bool hidden = false;
    for (const float along : {0.1f, 0.5f, 0.9f}) {
      const float x = text.rect.x + text.rect.w * along;
      const float y = text.rect.y + text.rect.h / 2;
      if (!text.clip.Contains(x, y)) continue;
      Colour back{0, 0, 0};
      bool art = false;
      for (std::size_t j = 0; j < i; ++j) {
        const DrawCommand& c = commands[j];
        if (c.kind == DrawCommand::Kind::kText || !Covers(c, x, y)) continue;
        if (c.kind == DrawCommand::Kind::kArt) {
          art = true;
          continue;
        }
        if (c.color.a == 255) art = false;  // an opaque shape hides the picture under it
        back = Over(back, c.color);
      }
      Colour front = Over(back, text.color);
      for (std::size_t j = i + 1; j < commands.size(); ++j) {
        const DrawCommand& c = commands[j];
        if (c.kind != DrawCommand::Kind::kShape || !Covers(c, x, y)) continue;
        if (c.color.a >= 128) hidden = true;
        back = Over(back, c.color);
        front = Over(front, c.color);
      }
      if (art)
        out.push_back({state + ": \"" + std::string(text.text) + "\" (" + std::string(text.tag) +
                           ") lies on a picture",
                       0});
      worst = std::min(worst, Contrast(front, back));
    }
    if (hidden || worst >= 4.5 || worst > 1e8) continue;
    std::ostringstream where;
    where << state << ": \"" << text.text << "\" (" << text.tag << ")";
    out.push_back({where.str(), worst});
  }
}

// Each state as a script; `shot` marks the pictures looked at.
struct State {
  const char* name;
  const char* script;
};
const State kStates[] = {
    {"a new game and its first offer", R"(
wait 1
shot home
wait 5
shot offer
)"},
    {"mid-game, a run going", R"(
set Clicker.CASH 123456
set Clicker.RP 4567
set Clicker.CASH_SEC 250
set Clicker.RP_SEC 40
set Event.EVENT 5
set Event.TIMER_STOP 0
set Shop.SECURITY_GUARD_LVL 10
set Shop.DRONE_LVL 3
wait 2
shot home
call Clicker.ADS_NUMBER_1
wait 0.5
shot timer_offer
)"},
    {"late in a game, the shop", R"(
set Clicker.CASH 450000000
set Clicker.RP 2000000
set Shop.SECURITY_GUARD_LVL 10
set Shop.PISTOL_LVL 10
set Shop.FIGHTER_PLANE_LOCKED 1
set Shop.CRYOCHAMBER_LOCKED 1
set Shop.RADAR_LOCKED 1
set Shop.ISS_LOCKED 1
wait 1
tap SHOP_BUTTON
wait 0.6
shot upgrades
tap RESEARCH_TAB
wait 0.1
shot research
)"},
    {"the trophies, some won", R"(
set Event.EVENT 12
wait 1
tap TROPHY_BUTTON
wait 0.6
shot trophies
)"},
    {"the bonus and the gift offer up", R"(
set Clicker.CASH_SEC 10
set Clicker.RP_SEC 2
wait 181
tap BONUS_BUTTON_0
wait 60
shot together
)"},
};

struct Screen {
  const char* name;
  float width, height;
};
constexpr Screen kScreens[] = {{"desktop", 720, 1380}, {"phone", 1170, 2532}};

TEST(Legibility, EveryTextReadsAgainstWhatIsBehindIt) {
  std::vector<Finding> findings;
  RoughMetrics metrics;
  for (const char* language : {"en", "ru"}) {
    for (const State& state : kStates) {
      for (const Screen& screen : kScreens) {
        const std::string where = std::string(state.name) + ", " + language + ", " + screen.name;
        sim::RunnerOptions options;
        options.scene = std::string(OUTPOST_SOURCE_DIR) + "/assets/scene.json";
        options.system_language = language;
        DrawList list;
        engine::render::AdLayer ads;
        options.shot = [&](sim::Runner& runner, std::string_view shot) {
          const auto viewport = app::GameViewport(runner.session(), screen.width, screen.height);
          app::ComposeGame(list, runner.session(), viewport, metrics, {}, ads);
          CheckPicture(list, where + ", " + std::string(shot), findings);
        };
        std::ostringstream out, err;
        sim::Runner runner(options, out, err);
        ASSERT_EQ(runner.Start(), 0) << err.str();
        ASSERT_EQ(runner.RunScript(state.script, state.name), 0) << err.str();
      }
    }
  }
  for (const Finding& f : findings) ADD_FAILURE() << f.where << ": contrast " << f.contrast;
}

}  // namespace
}  // namespace outpost
