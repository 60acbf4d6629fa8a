// Our guide through a new player's first minute: a hand pointing at the main button until the
// first few taps, a pulse on the shop's button once an upgrade can be bought, and a one-line hint
// the first time the shop opens. Each is shown once: what has been shown is kept in the player's
// settings, so a restart does not show it again; a game already under way (an item bought)
// shows none of them. It reads the rules' fields and changes only
// objects of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/change_source.h"
#include "platform/component.h"

namespace outpost {

class Anim;
class Clicker;
class Language;
class Shop;

/// The names the guide keeps in the player's settings, one flag for each thing it shows.
inline constexpr std::string_view kHandSeen = "hint_hand_seen";
inline constexpr std::string_view kShopPulseSeen = "hint_shop_pulse_seen";
inline constexpr std::string_view kShopHintSeen = "hint_shop_seen";

/// Also tells a front-end that sleeps between changes when its clips start again.
class FirstMinute final : public Component, public ChangeSource {
 public:
  static constexpr std::string_view kTypeName = "FirstMinute";
  /// Taps on the main button after which the hand has made its point.
  static constexpr int kHandTaps = 5;
  /// The hand's and the pulse's clips (under a second each) start again this often while they
  /// show, with the picture at rest in between: a player who leaves the game open before the
  /// first tap does not pay for a redraw every frame.
  static constexpr float kPointSeconds = 2.5f;
  static constexpr float kPulseSeconds = 2.5f;
  /// After this many plays each stays still where it is, drawing nothing new: a game left open
  /// on its first screen all day costs no more than any other at rest.
  static constexpr int kPlays = 4;
  /// The shop's hint goes after this long, at the first thing bought, or when the player taps it
  /// or leaves the shop, so that it never keeps a row from view.
  static constexpr float kHintSeconds = 6.0f;

  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Start() override;
  void Step() override;

  double NextChangeAt(double now, float frame) const override;

  /// Bound to the main button after the rules' own tap.
  void TAPPED();

  Clicker* CLICKER = nullptr;
  Shop* SHOP = nullptr;
  Anim* ANIM = nullptr;
  Language* LANGUAGE = nullptr;
  UiObject* POINTING_HAND = nullptr;
  UiObject* SHOP_PULSE = nullptr;
  UiObject* SHOP_HINT = nullptr;
  UiObject* SHOP_HINT_TEXT_EN = nullptr;
  UiObject* SHOP_HINT_TEXT_RU = nullptr;

 private:
  /// Some upgrade open to everyone can be bought with the cash there is.
  bool UpgradeAffordable() const;
  /// Levels and unlocks bought so far, over every item.
  std::int32_t Bought() const;
  /// Shown, and seen for good.
  void Seen(std::string_view name, bool& seen);

  bool hand_seen_ = false, pulse_seen_ = false, hint_seen_ = false;
  bool hand_ = false, pulse_ = false, hint_ = false;  // showing now
  int taps_ = 0;
  int hand_plays_ = 0, pulse_plays_ = 0;
  float hand_clock_ = 0, pulse_clock_ = 0, hint_clock_ = 0;
  std::int32_t bought_ = 0;  // when the hint came
  std::int32_t language_ = -1;
};

}  // namespace outpost
