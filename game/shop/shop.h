// The shop: 31 items bought with the economy's cash and research points.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/economy/amount_format.h"
#include "game/shop/catalogue.h"
#include "platform/component.h"

namespace outpost {

class Clicker;

/// One item's fields; which of them an item has follows from its kind. In the scene and the
/// runner they are named item + suffix: SECURITY_GUARD_LVL, ISS_INDICATOR ...
struct ShopItem {
  /// Upgrades: the levels bought, up to kMaxLevel; the price doubles with each.
  static constexpr std::int32_t kMaxLevel = 10;
  std::int32_t LVL = 0;
  float COST = 0;
  std::string LVL_STRING;
  std::string COST_STRING;
  TextLabel* LVL_TEXT = nullptr;
  TextLabel* COST_TEXT = nullptr;
  UiObject* LOCKED_PANEL = nullptr;
  UiObject* INDICATOR = nullptr;
  /// Progress, only upwards: a locked upgrade 0 locked, 1 unlocked; a research 0 not bought,
  /// 1 bought; a two-step research 0 locked, 1 unlocked with RP, 2 bought. Open upgrades: unused.
  std::int32_t LOCKED = 0;
};

/// The catalogue position of an item, by name, at compile time.
consteval std::size_t CatalogueIndex(std::string_view name) {
  for (std::size_t i = 0; i < shop::kCatalogue.size(); ++i) {
    if (shop::kCatalogue[i].name == name) return i;
  }
  throw "no such item";
}

class Shop final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Shop";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Start() override;
  void Step() override;

  /// The operation of item `index` (SECURITY_GUARD ... TELEPORT): at most one step per tap.
  void Tap(int index);

  Clicker* CLICKER = nullptr;
  /// In catalogue order.
  std::array<ShopItem, shop::kCatalogue.size()> ITEMS{};
  /// The item whose unlock the event chain waits for before the landing on Mars.
  static constexpr std::size_t kMarsStation = CatalogueIndex("MARS_STATION");

 private:
  void Unlock(std::size_t index);
  void BuyLevel(std::size_t index);
  void BuyResearch(std::size_t index);
  /// Adds the item's gains to the rates and stages the rates it changed.
  void Gain(const shop::Gains& gains);
  void ShowUpgrade(std::size_t index, char separator);
  void ShowResearch(std::size_t index);

  /// An upgrade's two readouts: written every frame, but made again only when their level,
  /// price or decimal separator changed.
  struct Shown {
    std::int32_t level = -1;
    bool level_valid = false;
    std::string level_text;  // "LVL: 3"
    AmountReadout cost;
  };
  std::array<Shown, shop::kCatalogue.size()> shown_{};
};

}  // namespace outpost
