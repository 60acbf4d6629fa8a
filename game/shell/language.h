// The interface language, English or Russian: picked from the system language on the first run,
// switched by the player, and applied every frame by showing one label of each pair.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/component.h"

namespace outpost {

/// The English label objects, in the component's declared order; each has a Russian twin named
/// with "_RU" in place of the last "_EN".
inline constexpr std::array<std::string_view, 90> kEnglishLabels = {
    "TOWER_EN",
    "SPACE_STATION_EN",
    "STAGE_PANEL_1_TEXT_EN_1",
    "FINANCIAL_MANAGER_TEXT_EN",
    "SECURITY_GUARD_TEXT_EN",
    "TOOL_KIT_TEXT_EN",
    "PISTOL_TEXT_EN",
    "COMPUTER_TEXT_EN",
    "CONTAINMENT_CHAMBER_TEXT_EN_1",
    "CONTAINMENT_CHAMBER_TEXT_EN_2",
    "STAGE_PANEL_2_TEXT_EN_1",
    "DRONE_TEXT_EN",
    "OBSERVATORY_TEXT_EN",
    "TANK_TEXT_EN",
    "LASER_RIFLE_TEXT_EN",
    "HELICOPTER_TEXT_EN",
    "STAGE_PANEL_3_TEXT_EN_1",
    "FIGHTER_PLANE_TEXT_EN_1",
    "FIGHTER_PLANE_TEXT_EN_2",
    "ROBOT_HELPER_TEXT_EN_1",
    "ROBOT_HELPER_TEXT_EN_2",
    "BANK_TEXT_EN_1",
    "BANK_TEXT_EN_2",
    "SPACE_SUIT_TEXT_EN_1",
    "SPACE_SUIT_TEXT_EN_2",
    "SPUTNIK_TEXT_EN_1",
    "SPUTNIK_TEXT_EN_2",
    "STAGE_PANEL_4_TEXT_EN_1",
    "ROCKET_TEXT_EN_1",
    "ROCKET_TEXT_EN_2",
    "MARS_STATION_TEXT_EN_1",
    "MARS_STATION_TEXT_EN_2",
    "SPACESHIP_TEXT_EN_1",
    "SPACESHIP_TEXT_EN_2",
    "ROVER_TEXT_EN_1",
    "ROVER_TEXT_EN_2",
    "PORTAL_GUN_TEXT_EN_1",
    "PORTAL_GUN_TEXT_EN_2",
    "STAGE_PANEL_1_TEXT_EN_2",
    "FAST_TIMER_TEXT_EN",
    "CRYOCHAMBER_TEXT_EN",
    "RADAR_TEXT_EN",
    "ROCKET_FUEL_TEXT_EN",
    "STAGE_PANEL_2_TEXT_EN_2",
    "ENERGY_SHIELD_TEXT_EN",
    "HYPERDRIVE_TEXT_EN",
    "STAGE_PANEL_3_TEXT_EN_2",
    "ISS_TEXT_EN_1",
    "ISS_TEXT_EN_2",
    "NEW_ELEMENT_TEXT_EN_1",
    "NEW_ELEMENT_TEXT_EN_2",
    "MOON_BASE_TEXT_EN_1",
    "MOON_BASE_TEXT_EN_2",
    "STAGE_PANEL_4_TEXT_EN_2",
    "NEURAL_NETWORK_TEXT_EN_1",
    "NEURAL_NETWORK_TEXT_EN_2",
    "MARS_BASE_TEXT_EN_1",
    "MARS_BASE_TEXT_EN_2",
    "TELEPORT_TEXT_EN_1",
    "TELEPORT_TEXT_EN_2",
    "UPGRADES_TEXT_EN",
    "RESEARCHES_TEXT_EN",
    "RAID_TEXT_EN",
    "UFO_CRASH_TEXT_EN",
    "LANDING_ON_MARS_TEXT_EN",
    "DINO_PLANET_TEXT_EN",
    "EVENT_0_1_TEXT_EN",
    "EVENT_0_2_TEXT_EN",
    "EVENT_1_1_TEXT_EN",
    "EVENT_1_2_TEXT_EN",
    "EVENT_1_3_TEXT_EN",
    "EVENT_1_4_TEXT_EN",
    "EVENT_2_1_TEXT_EN",
    "EVENT_2_2_TEXT_EN",
    "EVENT_2_3_TEXT_EN",
    "EVENT_2_4_TEXT_EN",
    "EVENT_3_1_TEXT_EN",
    "EVENT_3_2_TEXT_EN",
    "EVENT_4_1_TEXT_EN",
    "EVENT_4_2_TEXT_EN",
    "EVENT_4_3_TEXT_EN",
    "EVENT_4_4_TEXT_EN",
    "EVENT_5_1_TEXT_EN",
    "EVENT_5_2_TEXT_EN",
    "EVENT_5_3_TEXT_EN",
    "EVENT_5_4_TEXT_EN",
    "BONUS_TEXT_EN",
    "ADS_TEXT_EN",
    "ADS_REVENUE_TEXT_EN_1",
    "ADS_REVENUE_TEXT_EN_2",
};

class Language final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Language";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Start() override;
  void Step() override;

  void ENGLISH();
  void RUSSIAN();

  /// kEnglish or kRussian; any other value applies no language.
  static constexpr std::int32_t kEnglish = 1;
  static constexpr std::int32_t kRussian = 2;
  std::int32_t LANGUAGE = 0;
  UiObject* ENGLISH_INDICATOR = nullptr;
  UiObject* RUSSIAN_INDICATOR = nullptr;
  /// In the order of kEnglishLabels.
  std::array<UiObject*, kEnglishLabels.size()> EN_LABELS{};
  std::array<UiObject*, kEnglishLabels.size()> RU_LABELS{};

 private:
  void Choose(std::int32_t language);
  void Apply(bool english);
};

}  // namespace outpost
