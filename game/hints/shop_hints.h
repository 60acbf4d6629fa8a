// What the shop can sell right now, and what each row is worth: our own layer over the shop. It
// reads the balances, the items' state and the language, and changes only objects of its own:
// a highlight behind a row the player can afford, a shade over a price he cannot pay yet, the
// done look of a bought research, the chip behind a level at the top, the badge on the shop's
// navigation button, and the texts of what a level gives and what a research or an unlock costs (so
// they follow the same amount rule and decimal mark as the live readouts). It writes no field of
// another component and no saved key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/shop/catalogue.h"
#include "platform/component.h"

namespace outpost {

class Clicker;
class Shop;
class Language;

/// One row's own objects; which of them a row has follows from the item's kind.
struct ShopHintRow {
  UiObject* HINT = nullptr;              // behind the row: shown while it can be bought now
  UiObject* DIM = nullptr;               // over the price: shown while it cannot
  TextLabel* GAIN_TEXT = nullptr;        // what one level or the research gives
  TextLabel* UNLOCK_TEXT = nullptr;      // locked upgrades and two-step researches
  TextLabel* PRICE_CASH_TEXT = nullptr;  // researches
  TextLabel* PRICE_RP_TEXT = nullptr;    // researches
  UiObject* MAX = nullptr;               // upgrades: behind the level once it is at the top
  UiObject* DONE = nullptr;              // researches: shown once bought
  TextLabel* DONE_TEXT = nullptr;        // researches
};

class ShopHints final : public Component {
 public:
  static constexpr std::string_view kTypeName = "ShopHints";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Step() override;

  Clicker* CLICKER = nullptr;
  Shop* SHOP = nullptr;
  Language* LANGUAGE = nullptr;
  /// On the shop's navigation button: shown while anything can be bought.
  UiObject* SHOP_BADGE = nullptr;
  /// In catalogue order; named item + suffix in the scene (SECURITY_GUARD_HINT ...).
  std::array<ShopHintRow, shop::kCatalogue.size()> ROWS{};

 private:
  enum class Look : std::uint8_t { kUnknown, kAffordable, kOutOfReach, kFinished };
  void WriteTexts(bool russian, char separator);
  bool StateChanged();
  void ShowLooks();

  // What the texts and looks were last made from; nothing is redone while these hold.
  std::int32_t language_ = -1;
  char separator_ = 0;
  bool looks_valid_ = false;
  float cash_ = 0;
  float rp_ = 0;
  struct Seen {
    std::int32_t level = 0;
    float cost = 0;
    std::int32_t locked = 0;
    Look look = Look::kUnknown;
    bool unlock_reachable = false;
    bool at_top = false;
  };
  std::array<Seen, shop::kCatalogue.size()> seen_{};
  bool badge_ = false;
  std::string scratch_;
};

}  // namespace outpost
