// The shop: 31 items bought with the economy's cash and research points.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/shop/catalogue.h"
#include "platform/component.h"

namespace outpost {

class Clicker;

/// One item's fields; which of them an item has follows from its kind. In the scene and the
/// runner they are named item + suffix: SECURITY_GUARD_LVL, ISS_INDICATOR ...
struct ShopItem {
  std::int32_t LVL = 0;
  float COST = 0;
  std::string LVL_STRING;
  std::string COST_STRING;
  TextLabel* LVL_TEXT = nullptr;
  TextLabel* COST_TEXT = nullptr;
  UiObject* LOCKED_PANEL = nullptr;
  UiObject* INDICATOR = nullptr;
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

  Clicker* CLICKER = nullptr;
  /// In catalogue order.
  std::array<ShopItem, shop::kCatalogue.size()> ITEMS{};
};

}  // namespace outpost
