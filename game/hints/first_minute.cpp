#include "game/hints/first_minute.h"

#include <algorithm>

#include "game/economy/clicker.h"
#include "game/shell/anim.h"
#include "game/shell/language.h"
#include "game/shop/shop.h"

namespace outpost {

namespace {

constexpr std::string_view kPointClips[] = {"POINT"};
constexpr std::string_view kPulseClips[] = {"PULSE"};

}  // namespace

void FirstMinute::Describe(Schema& s) {
  s.Ref(OUTPOST_FIELD(CLICKER));
  s.Ref(OUTPOST_FIELD(SHOP));
  s.Ref(OUTPOST_FIELD(ANIM));
  s.Ref(OUTPOST_FIELD(LANGUAGE));
  s.Object(OUTPOST_FIELD(POINTING_HAND), {.animation = true}, kPointClips);
  s.Object(OUTPOST_FIELD(SHOP_PULSE), {.animation = true}, kPulseClips);
  s.Object(OUTPOST_FIELD(SHOP_HINT));
  s.Object(OUTPOST_FIELD(SHOP_HINT_TEXT_EN));
  s.Object(OUTPOST_FIELD(SHOP_HINT_TEXT_RU));
  s.Op<&FirstMinute::TAPPED>("TAPPED");
}

void FirstMinute::Start() {
  // A game moved from another device, or whose settings were lost, needs no guide.
  const bool under_way = std::any_of(SHOP->ITEMS.begin(), SHOP->ITEMS.end(),
                                     [](const ShopItem& i) { return i.LVL > 0 || i.LOCKED > 0; });
  hand_seen_ = under_way || Settings().GetFlag(kHandSeen, false);
  pulse_seen_ = under_way || Settings().GetFlag(kShopPulseSeen, false);
  hint_seen_ = under_way || Settings().GetFlag(kShopHintSeen, false);
  hand_ = !hand_seen_;
  POINTING_HAND->SetActive(hand_);
  if (hand_) {
    POINTING_HAND->Animation()->Play("POINT");
    hand_plays_ = 1;
  }
  SHOP_PULSE->SetActive(false);
  SHOP_HINT->SetActive(false);
}

void FirstMinute::Seen(std::string_view name, bool& seen) {
  seen = true;
  Settings().SetFlag(name, true);
}

void FirstMinute::TAPPED() {
  if (!hand_ || ++taps_ < kHandTaps) return;
  hand_ = false;
  POINTING_HAND->SetActive(false);
  Seen(kHandSeen, hand_seen_);
}

bool FirstMinute::UpgradeAffordable() const {
  for (std::size_t i = 0; i < shop::kCatalogue.size(); ++i) {
    if (shop::kCatalogue[i].kind != shop::ItemKind::kOpenUpgrade) continue;
    const ShopItem& item = SHOP->ITEMS[i];
    if (item.LVL < ShopItem::kMaxLevel && CLICKER->CASH >= item.COST) return true;
  }
  return false;
}

std::int32_t FirstMinute::Bought() const {
  std::int32_t bought = 0;
  for (const ShopItem& item : SHOP->ITEMS) bought += item.LVL + item.LOCKED;
  return bought;
}

double FirstMinute::NextChangeAt(double now, float) const {
  double at = kNever;
  if (hint_) at = std::min(at, ChangeAhead(now, std::max(0.0f, kHintSeconds - hint_clock_)));
  if (hand_ && hand_plays_ < kPlays) {
    at = std::min(at, ChangeAhead(now, std::max(0.0f, kPointSeconds - hand_clock_)));
  }
  if (pulse_ && pulse_plays_ < kPlays) {
    at = std::min(at, ChangeAhead(now, std::max(0.0f, kPulseSeconds - pulse_clock_)));
  }
  return at;
}

void FirstMinute::Step() {
  // Once all three have been seen, a frame costs three tests.
  const float dt = FrameTime();
  if (hand_ && hand_plays_ < kPlays) {
    hand_clock_ += dt;
    if (hand_clock_ >= kPointSeconds) {
      hand_clock_ -= kPointSeconds;
      POINTING_HAND->Animation()->Play("POINT");
      ++hand_plays_;
    }
  }
  const bool in_shop = ANIM->SHOP_PANEL_BOOL;
  if (!pulse_seen_) {
    if (!pulse_ && !in_shop && UpgradeAffordable()) {
      pulse_ = true;
      pulse_clock_ = 0;
      SHOP_PULSE->SetActive(true);
      SHOP_PULSE->Animation()->Play("PULSE");
      pulse_plays_ = 1;
    } else if (pulse_ && in_shop) {
      // It led the player to the shop.
      pulse_ = false;
      SHOP_PULSE->SetActive(false);
      Seen(kShopPulseSeen, pulse_seen_);
    } else if (pulse_ && pulse_plays_ < kPlays) {
      pulse_clock_ += dt;
      if (pulse_clock_ >= kPulseSeconds) {
        pulse_clock_ -= kPulseSeconds;
        SHOP_PULSE->Animation()->Play("PULSE");
        ++pulse_plays_;
      }
    }
  }
  if (!hint_seen_ && in_shop) {
    hint_ = true;
    hint_clock_ = 0;
    bought_ = Bought();
    SHOP_HINT->SetActive(true);
    language_ = -1;
    Seen(kShopHintSeen, hint_seen_);
  } else if (hint_) {
    hint_clock_ += dt;
    if (!in_shop || hint_clock_ >= kHintSeconds || Bought() != bought_) {
      hint_ = false;
      SHOP_HINT->SetActive(false);
    }
  }
  if (hint_ && LANGUAGE->LANGUAGE != language_) {
    language_ = LANGUAGE->LANGUAGE;
    const bool russian = language_ == Language::kRussian;
    SHOP_HINT_TEXT_EN->SetActive(!russian);
    SHOP_HINT_TEXT_RU->SetActive(russian);
  }
}

}  // namespace outpost
