// The shop's 31 items, written once: their kind, fixed prices and the rates each one raises.
// The upgrades' base prices are not here: they are the scene's starting values of the _COST
// fields, so a designer can tune them.
#pragma once

#include <array>
#include <string_view>

namespace outpost::shop {

enum class ItemKind {
  kOpenUpgrade,      // levels 0..10 for cash, price doubling
  kLockedUpgrade,    // an open upgrade behind a one-time unlock in RP
  kResearch,         // bought once for cash and RP
  kTwoStepResearch,  // unlocked for RP, then bought once for cash and RP
};

struct Gains {
  float cash_click = 0;
  float cash_sec = 0;
  float rp_sec = 0;
};

struct CatalogueItem {
  std::string_view name;
  ItemKind kind;
  float unlock_rp;   // locked upgrades and two-step researches
  float cash_price;  // researches; upgrades pay their _COST
  float rp_price;    // researches
  Gains gains;
};

constexpr bool IsUpgrade(ItemKind kind) {
  return kind == ItemKind::kOpenUpgrade || kind == ItemKind::kLockedUpgrade;
}
constexpr bool HasLock(ItemKind kind) {
  return kind != ItemKind::kOpenUpgrade;
}

using K = ItemKind;
inline constexpr std::array<CatalogueItem, 31> kCatalogue = {{
    {"SECURITY_GUARD", K::kOpenUpgrade, 0, 0, 0, {2, 1, 0}},
    {"TOOL_KIT", K::kOpenUpgrade, 0, 0, 0, {0, 0, 1}},
    {"PISTOL", K::kOpenUpgrade, 0, 0, 0, {10, 5, 0}},
    {"COMPUTER", K::kOpenUpgrade, 0, 0, 0, {0, 0, 5}},
    {"CONTAINMENT_CHAMBER", K::kOpenUpgrade, 0, 0, 0, {50, 25, 0}},
    {"DRONE", K::kOpenUpgrade, 0, 0, 0, {80, 40, 0}},
    {"OBSERVATORY", K::kOpenUpgrade, 0, 0, 0, {0, 0, 30}},
    {"TANK", K::kOpenUpgrade, 0, 0, 0, {300, 150, 0}},
    {"LASER_RIFLE", K::kOpenUpgrade, 0, 0, 0, {0, 0, 100}},
    {"HELICOPTER", K::kOpenUpgrade, 0, 0, 0, {1000, 500, 0}},
    {"FIGHTER_PLANE", K::kLockedUpgrade, 5000, 0, 0, {3000, 1500, 0}},
    {"ROBOT_HELPER", K::kLockedUpgrade, 8500, 0, 0, {0, 0, 500}},
    {"BANK", K::kLockedUpgrade, 15000, 0, 0, {10000, 5000, 0}},
    {"SPACE_SUIT", K::kLockedUpgrade, 25000, 0, 0, {0, 0, 2000}},
    {"SPUTNIK", K::kLockedUpgrade, 42000, 0, 0, {22000, 11000, 0}},
    {"ROCKET", K::kLockedUpgrade, 70000, 0, 0, {70000, 35000, 0}},
    {"MARS_STATION", K::kLockedUpgrade, 150000, 0, 0, {0, 0, 10000}},
    {"SPACESHIP", K::kLockedUpgrade, 230000, 0, 0, {180000, 90000, 0}},
    {"ROVER", K::kLockedUpgrade, 750000, 0, 0, {0, 0, 50000}},
    {"PORTAL_GUN", K::kLockedUpgrade, 1000000, 0, 0, {600000, 300000, 0}},
    {"CRYOCHAMBER", K::kResearch, 0, 1000, 100, {0, 15, 0}},
    {"RADAR", K::kResearch, 0, 50000, 3500, {0, 80, 17}},
    {"ROCKET_FUEL", K::kResearch, 0, 350000, 25000, {0, 600, 50}},
    {"ENERGY_SHIELD", K::kResearch, 0, 1000000, 120000, {0, 2000, 300}},
    {"HYPERDRIVE", K::kResearch, 0, 5000000, 450000, {0, 8000, 850}},
    {"ISS", K::kTwoStepResearch, 20000, 10000000, 1000000, {0, 30000, 3000}},
    {"NEW_ELEMENT", K::kTwoStepResearch, 50000, 28000000, 2500000, {0, 90000, 10000}},
    {"MOON_BASE", K::kTwoStepResearch, 100000, 80000000, 5000000, {0, 270000, 30000}},
    {"NEURAL_NETWORK", K::kTwoStepResearch, 350000, 240000000, 16000000, {0, 870000, 90000}},
    {"MARS_BASE", K::kTwoStepResearch, 1000000, 700000000, 48000000, {0, 2500000, 250000}},
    {"TELEPORT", K::kTwoStepResearch, 2500000, 2000000000, 150000000, {0, 8000000, 770000}},
}};

}  // namespace outpost::shop
