// Navigation between the home, shop and trophy panels, with a short lock after each move, and
// the slides of the ad and bonus panels.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/component.h"

namespace outpost {

class Anim final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Anim";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Step() override;

  void HOME_PANEL_TRUE();
  void SHOP_PANEL_TRUE();
  void TROPHY_PANEL_TRUE();
  void ADS_PANEL_LEFT();
  void ADS_PANEL_RIGHT();
  void BONUS_PANEL_LEFT();
  void BONUS_PANEL_RIGHT();
  void TIMER_FALSE();

  UiObject* HOME_BUTTON = nullptr;
  UiObject* HOME_PANEL = nullptr;
  bool HOME_PANEL_BOOL = true;  // every run starts on the home panel
  UiObject* SHOP_BUTTON = nullptr;
  UiObject* SHOP_PANEL = nullptr;
  bool SHOP_PANEL_BOOL = false;
  UiObject* TROPHY_BUTTON = nullptr;
  UiObject* TROPHY_PANEL = nullptr;
  bool TROPHY_PANEL_BOOL = false;
  /// The navigation lock: set by a move, it switches the three buttons off until TIMER_FALSE,
  /// asked for kLockSeconds later in every frame while it is set.
  static constexpr double kLockSeconds = 0.3;
  bool TIMER_BOOL = false;

 private:
  /// `target`: 0 home, 1 shop, 2 trophy.
  void Navigate(std::size_t target);
  void SetButtons(bool on);
};

}  // namespace outpost
