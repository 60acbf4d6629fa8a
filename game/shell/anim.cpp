#include "game/shell/anim.h"

#include <array>
#include <span>

namespace outpost {

namespace {

enum : std::size_t { kHome, kShop, kTrophy, kPanelCount };

bool Anim::*const kFlags[kPanelCount] = {&Anim::HOME_PANEL_BOOL, &Anim::SHOP_PANEL_BOOL,
                                         &Anim::TROPHY_PANEL_BOOL};
UiObject* Anim::*const kPanels[kPanelCount] = {&Anim::HOME_PANEL, &Anim::SHOP_PANEL,
                                               &Anim::TROPHY_PANEL};

struct Slide {
  std::size_t panel;
  std::string_view clip;
};

// Towards the shop every panel moves right, towards the trophies every panel moves left. A jump
// between shop and trophies also slides the home panel, as on a return home from where it left.
constexpr Slide kShopToHome[] = {{kShop, "SHOP_PANEL_LEFT"}, {kHome, "HOME_PANEL_LEFT_1"}};
constexpr Slide kTrophyToHome[] = {{kTrophy, "TROPHY_PANEL_RIGHT"}, {kHome, "HOME_PANEL_RIGHT_1"}};
constexpr Slide kHomeToShop[] = {{kHome, "HOME_PANEL_RIGHT_2"}, {kShop, "SHOP_PANEL_RIGHT"}};
constexpr Slide kTrophyToShop[] = {
    {kHome, "HOME_PANEL_RIGHT_1"}, {kTrophy, "TROPHY_PANEL_RIGHT"}, {kShop, "SHOP_PANEL_RIGHT"}};
constexpr Slide kHomeToTrophy[] = {{kHome, "HOME_PANEL_LEFT_2"}, {kTrophy, "TROPHY_PANEL_LEFT"}};
constexpr Slide kShopToTrophy[] = {
    {kHome, "HOME_PANEL_LEFT_1"}, {kShop, "SHOP_PANEL_LEFT"}, {kTrophy, "TROPHY_PANEL_LEFT"}};

struct Way {
  std::size_t from;
  std::span<const Slide> slides;
};

// For each target panel, the ways in from the two others, in the order they are tested.
constexpr Way kRoutes[kPanelCount][2] = {
    {{kShop, kShopToHome}, {kTrophy, kTrophyToHome}},  // HOME_PANEL_TRUE
    {{kHome, kHomeToShop}, {kTrophy, kTrophyToShop}},  // SHOP_PANEL_TRUE
    {{kHome, kHomeToTrophy}, {kShop, kShopToTrophy}},  // TROPHY_PANEL_TRUE
};

// The clips a panel must have: every clip the routes play on it, each once.
template <std::size_t Panel, std::size_t Count>
consteval std::array<std::string_view, Count> ClipsOn() {
  std::array<std::string_view, Count> clips{};
  std::size_t n = 0;
  for (const auto& ways : kRoutes) {
    for (const Way& way : ways) {
      for (const Slide& slide : way.slides) {
        if (slide.panel != Panel) continue;
        bool known = false;
        for (std::size_t i = 0; i < n; ++i) known = known || clips[i] == slide.clip;
        if (known) continue;
        if (n == Count) throw "more clips than counted";
        clips[n++] = slide.clip;
      }
    }
  }
  if (n != Count) throw "fewer clips than counted";
  return clips;
}

constexpr auto kHomeClips = ClipsOn<kHome, 4>();
constexpr auto kShopClips = ClipsOn<kShop, 2>();
constexpr auto kTrophyClips = ClipsOn<kTrophy, 2>();

constexpr std::string_view kAdsPanelLeft = "ADS_PANEL_LEFT";
constexpr std::string_view kAdsPanelRight = "ADS_PANEL_RIGHT";
constexpr std::string_view kBonusPanelLeft = "BONUS_PANEL_LEFT";
constexpr std::string_view kBonusPanelRight = "BONUS_PANEL_RIGHT";
constexpr std::string_view kHostClips[] = {kAdsPanelLeft, kAdsPanelRight, kBonusPanelLeft,
                                           kBonusPanelRight};

}  // namespace

void Anim::Describe(Schema& s) {
  s.Object(OUTPOST_FIELD(HOME_BUTTON), {.button = true});
  s.Object(OUTPOST_FIELD(HOME_PANEL), {.animation = true}, kHomeClips);
  s.Bool(OUTPOST_FIELD(HOME_PANEL_BOOL), Origin::kComponent);
  s.Object(OUTPOST_FIELD(SHOP_BUTTON), {.button = true});
  s.Object(OUTPOST_FIELD(SHOP_PANEL), {.animation = true}, kShopClips);
  s.Bool(OUTPOST_FIELD(SHOP_PANEL_BOOL), Origin::kComponent);
  s.Object(OUTPOST_FIELD(TROPHY_BUTTON), {.button = true});
  s.Object(OUTPOST_FIELD(TROPHY_PANEL), {.animation = true}, kTrophyClips);
  s.Bool(OUTPOST_FIELD(TROPHY_PANEL_BOOL), Origin::kComponent);
  s.Bool(OUTPOST_FIELD(TIMER_BOOL), Origin::kComponent);
  s.Host({.required = true, .clips = kHostClips});

  s.Op<&Anim::HOME_PANEL_TRUE>("HOME_PANEL_TRUE");
  s.Op<&Anim::SHOP_PANEL_TRUE>("SHOP_PANEL_TRUE");
  s.Op<&Anim::TROPHY_PANEL_TRUE>("TROPHY_PANEL_TRUE");
  s.Op<&Anim::ADS_PANEL_LEFT>("ADS_PANEL_LEFT");
  s.Op<&Anim::ADS_PANEL_RIGHT>("ADS_PANEL_RIGHT");
  s.Op<&Anim::BONUS_PANEL_LEFT>("BONUS_PANEL_LEFT");
  s.Op<&Anim::BONUS_PANEL_RIGHT>("BONUS_PANEL_RIGHT");
  s.Op<&Anim::TIMER_FALSE>("TIMER_FALSE");
}

void Anim::HOME_PANEL_TRUE() {
  Navigate(kHome);
}
void Anim::SHOP_PANEL_TRUE() {
  Navigate(kShop);
}
void Anim::TROPHY_PANEL_TRUE() {
  Navigate(kTrophy);
}

void Anim::Navigate(std::size_t target) {
  if (TIMER_BOOL) return;
  // Locked even when the target is already current, so a double tap cannot start two slides.
  TIMER_BOOL = true;
  for (const Way& way : kRoutes[target]) {
    if (!(this->*kFlags[way.from])) continue;
    for (const Slide& slide : way.slides) {
      (this->*kPanels[slide.panel])->Animation()->Play(slide.clip);
    }
    this->*kFlags[way.from] = false;
    this->*kFlags[target] = true;
  }
}

void Anim::ADS_PANEL_LEFT() {
  HostObject()->Animation()->Play(kAdsPanelLeft);
}
void Anim::ADS_PANEL_RIGHT() {
  HostObject()->Animation()->Play(kAdsPanelRight);
}
void Anim::BONUS_PANEL_LEFT() {
  HostObject()->Animation()->Play(kBonusPanelLeft);
}
void Anim::BONUS_PANEL_RIGHT() {
  HostObject()->Animation()->Play(kBonusPanelRight);
}

// A release is asked for in every frame of the lock and none is ever cancelled, so the ones
// left over from a lock may free the next lock early.
void Anim::Step() {
  if (!TIMER_BOOL) return;
  SetButtons(false);
  Calls().CallOnce(*this, "TIMER_FALSE", kLockSeconds);
}

void Anim::TIMER_FALSE() {
  SetButtons(true);
  TIMER_BOOL = false;
}

void Anim::SetButtons(bool on) {
  HOME_BUTTON->Button()->SetInteractable(on);
  SHOP_BUTTON->Button()->SetInteractable(on);
  TROPHY_BUTTON->Button()->SetInteractable(on);
}

}  // namespace outpost
