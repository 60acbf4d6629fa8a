// Our own picture of the base on home: it grows with the upgrades bought, one stage for each of
// the shop's four stages. It reads the shop's levels and shows one of its own four pictures; it
// writes no field of another component and no saved key.
#pragma once

#include <array>
#include <string_view>

#include "platform/component.h"

namespace outpost {

class Shop;

inline constexpr int kBaseStages = 4;

/// 1 for a new base; otherwise the highest shop stage of an upgrade bought at least once.
int BaseStage(const Shop& shop);

class BaseHints final : public Component {
 public:
  static constexpr std::string_view kTypeName = "BaseHints";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Start() override;
  void Step() override;

  Shop* SHOP = nullptr;
  /// BASE_STAGE_1 ... BASE_STAGE_4: the base's picture at each stage.
  std::array<UiObject*, kBaseStages> STAGES{};

 private:
  int shown_ = 0;  // the stage on screen; 0 before the first frame
};

}  // namespace outpost
