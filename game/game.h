// The game's components, made once with the scene and living as long as it.
#pragma once

#include <vector>

#include "game/economy/clicker.h"
#include "game/events/event.h"
#include "game/hints/base_hints.h"
#include "game/hints/countdown_clock.h"
#include "game/hints/first_minute.h"
#include "game/hints/home_hints.h"
#include "game/hints/launch_hints.h"
#include "game/hints/offer_hints.h"
#include "game/hints/shop_hints.h"
#include "game/monetisation/ads.h"
#include "game/monetisation/boost.h"
#include "game/shell/anim.h"
#include "game/shell/language.h"
#include "game/shop/shop.h"

namespace outpost {

struct GameComponents {
  Clicker clicker;
  Shop shop;
  Event event;
  Anim anim;
  Language language;
  ADS ads;
  Boost boost;
  HomeHints home_hints;  // ours: read the rules, change only their own objects
  ShopHints shop_hints;
  FirstMinute first_minute;
  OfferHints offer_hints;
  LaunchHints launch_hints;
  BaseHints base_hints;
  /// Ours too, and no component: when the countdown next changes the picture.
  CountdownClock countdown{event};

  /// The fixed order of start-ups and frame steps; no rule depends on it.
  std::vector<Component*> All() {
    return {&clicker,      &shop,       &event,       &anim,       &language,
            &ads,          &boost,      &home_hints,  &shop_hints, &offer_hints,
            &launch_hints, &base_hints, &first_minute};
  }
};

}  // namespace outpost
