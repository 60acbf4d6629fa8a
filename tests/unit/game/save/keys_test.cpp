/*
 * Compares the table returned by AllKeys() with a list typed out by hand, entry by entry: name,
 * type and position. The 74 keys are 13 fixed ones followed by 61 for the shop: two for each of 10
 * open upgrades, three for each of 10 locked ones and one for each of 11 researches. Position
 * matters as much as the name, since a save snapshot keeps its values by index in this table. A
 * change to the shop's items or to the fixed keys therefore needs the same change here.
 */
#include "game/save/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace outpost::save {
namespace {

// The save's 74 keys and their types, written out by hand: a key the shop's catalogue or the
// fixed list gained, lost, renamed or retyped shows up here.
TEST(SaveKeysTest, TheTableHoldsExactlyTheGamesKeysInRestoreOrder) {
  constexpr SaveType I = SaveType::kInt;
  constexpr SaveType F = SaveType::kFloat;
  struct Expected {
    const char* name;
    SaveType type;
  };
  // Within an upgrade the order is level, price and then the lock if it has one; a research has
  // only its lock.
  const std::vector<Expected> expected = {
      {"CASH", F},
      {"RP", F},
      {"CASH_CLICK", F},
      {"CASH_SEC", F},
      {"RP_SEC", F},
      {"EVENT", I},
      {"TIMER_EVENT", F},
      {"TIMER_MIN", I},
      {"TIMER_SEC", F},
      {"TIMER_STOP", I},
      {"TIMER_EVENT_FAST", I},
      {"LANGUAGE", I},
      {"FINANCIAL_MANAGER_LVL", I},
      {"SECURITY_GUARD_LVL", I},
      {"SECURITY_GUARD_COST", F},
      {"TOOL_KIT_LVL", I},
      {"TOOL_KIT_COST", F},
      {"PISTOL_LVL", I},
      {"PISTOL_COST", F},
      {"COMPUTER_LVL", I},
      {"COMPUTER_COST", F},
      {"CONTAINMENT_CHAMBER_LVL", I},
      {"CONTAINMENT_CHAMBER_COST", F},
      {"DRONE_LVL", I},
      {"DRONE_COST", F},
      {"OBSERVATORY_LVL", I},
      {"OBSERVATORY_COST", F},
      {"TANK_LVL", I},
      {"TANK_COST", F},
      {"LASER_RIFLE_LVL", I},
      {"LASER_RIFLE_COST", F},
      {"HELICOPTER_LVL", I},
      {"HELICOPTER_COST", F},
      {"FIGHTER_PLANE_LVL", I},
      {"FIGHTER_PLANE_COST", F},
      {"FIGHTER_PLANE_LOCKED", I},
      {"ROBOT_HELPER_LVL", I},
      {"ROBOT_HELPER_COST", F},
      {"ROBOT_HELPER_LOCKED", I},
      {"BANK_LVL", I},
      {"BANK_COST", F},
      {"BANK_LOCKED", I},
      {"SPACE_SUIT_LVL", I},
      {"SPACE_SUIT_COST", F},
      {"SPACE_SUIT_LOCKED", I},
      {"SPUTNIK_LVL", I},
      {"SPUTNIK_COST", F},
      {"SPUTNIK_LOCKED", I},
      {"ROCKET_LVL", I},
      {"ROCKET_COST", F},
      {"ROCKET_LOCKED", I},
      {"MARS_STATION_LVL", I},
      {"MARS_STATION_COST", F},
      {"MARS_STATION_LOCKED", I},
      {"SPACESHIP_LVL", I},
      {"SPACESHIP_COST", F},
      {"SPACESHIP_LOCKED", I},
      {"ROVER_LVL", I},
      {"ROVER_COST", F},
      {"ROVER_LOCKED", I},
      {"PORTAL_GUN_LVL", I},
      {"PORTAL_GUN_COST", F},
      {"PORTAL_GUN_LOCKED", I},
      {"CRYOCHAMBER_LOCKED", I},
      {"RADAR_LOCKED", I},
      {"ROCKET_FUEL_LOCKED", I},
      {"ENERGY_SHIELD_LOCKED", I},
      {"HYPERDRIVE_LOCKED", I},
      {"ISS_LOCKED", I},
      {"NEW_ELEMENT_LOCKED", I},
      {"MOON_BASE_LOCKED", I},
      {"NEURAL_NETWORK_LOCKED", I},
      {"MARS_BASE_LOCKED", I},
      {"TELEPORT_LOCKED", I},
  };
  // Checks the typed list before the game's table, so a line dropped or repeated here is not
  // mistaken for a fault in the game.
  ASSERT_EQ(expected.size(), 74u);
  const auto keys = AllKeys();
  // The loop reads both lists by one index, so unequal lengths must end the test here.
  ASSERT_EQ(keys.size(), expected.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].name, expected[i].name) << "key " << i;
    EXPECT_EQ(keys[i].type, expected[i].type) << expected[i].name;
  }
}

}  // namespace
}  // namespace outpost::save
