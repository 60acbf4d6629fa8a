#include "game/save/keys.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/events/chain.h"
#include "game/shop/catalogue.h"
#include "platform/number_text.h"

namespace outpost::save {

namespace {

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// The timer's values go below zero for a frame or after a cut, so they have no lower limit.
constexpr Key kFixedKeys[] = {
    {"CASH", KeyType::kFloat},
    {"RP", KeyType::kFloat},
    {"CASH_CLICK", KeyType::kFloat},
    {"CASH_SEC", KeyType::kFloat},
    {"RP_SEC", KeyType::kFloat},
    {"EVENT", KeyType::kInt, 0, events::kLastState},
    {"TIMER_EVENT", KeyType::kFloat},
    {"TIMER_MIN", KeyType::kInt},
    {"TIMER_SEC", KeyType::kFloat},
    {"TIMER_STOP", KeyType::kInt, 0, 1},
    {"TIMER_EVENT_FAST", KeyType::kInt, 0, 1},
    {"LANGUAGE", KeyType::kInt, 1, 2},
    {"FINANCIAL_MANAGER_LVL", KeyType::kInt, 0, kNoLimit},
};

struct Table {
  std::vector<std::string> names;  // the shop's keys are built from its item names
  std::vector<Key> keys;

  Table() {
    using shop::ItemKind;
    names.reserve(shop::kCatalogue.size() * 3);
    std::vector<Key> shop_keys;  // names filled in once `names` stops moving
    auto add = [&](std::string_view item, std::string_view suffix, KeyType type, double lo,
                   double hi) {
      names.push_back(std::string(item) + std::string(suffix));
      shop_keys.push_back({{}, type, lo, hi});
    };
    // Upgrades first, then researches: the order in which the shop restores them.
    for (const auto& item : shop::kCatalogue) {
      if (!shop::IsUpgrade(item.kind)) continue;
      add(item.name, "_LVL", KeyType::kInt, 0, shop::kMaxLevel);
      add(item.name, "_COST", KeyType::kFloat, 0, kNoLimit);
      if (item.kind == ItemKind::kLockedUpgrade) add(item.name, "_LOCKED", KeyType::kInt, 0, 1);
    }
    for (const auto& item : shop::kCatalogue) {
      if (shop::IsUpgrade(item.kind)) continue;
      add(item.name, "_LOCKED", KeyType::kInt, 0, item.kind == ItemKind::kTwoStepResearch ? 2 : 1);
    }
    keys.assign(std::begin(kFixedKeys), std::end(kFixedKeys));
    for (std::size_t i = 0; i < names.size(); ++i) {
      shop_keys[i].name = names[i];
      keys.push_back(shop_keys[i]);
    }
  }
};

const Table& TheTable() {
  static const Table table;
  return table;
}

}  // namespace

std::span<const Key> AllKeys() {
  return TheTable().keys;
}

const Key* FindKey(std::string_view name) {
  auto keys = AllKeys();
  auto it = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.name == name; });
  return it == keys.end() ? nullptr : &*it;
}

std::optional<std::string> WhyUnusable(std::string_view name, KeyType type, std::int32_t i,
                                       float f) {
  const Key* key = FindKey(name);
  if (key == nullptr) return std::nullopt;
  if (type != key->type) {
    return type == KeyType::kInt ? "an integer where the game keeps a float"
                                 : "a float where the game keeps an integer";
  }
  const auto range = [&](const std::string& shown) -> std::string {
    if (key->hi == kNoLimit) return shown + ", below " + std::to_string(std::lround(key->lo));
    return shown + ", outside " + std::to_string(std::lround(key->lo)) + " to " +
           std::to_string(std::lround(key->hi));
  };
  if (type == KeyType::kInt) {
    if (i < key->lo || i > key->hi) return range(std::to_string(i));
    return std::nullopt;
  }
  if (std::isnan(f)) return "not a number";
  if (std::isinf(f)) return "infinite";
  if (static_cast<double>(f) < key->lo) {
    char text[numtext::kMaxShortest];
    return range(std::string(text, numtext::WriteShortest(f, text)));
  }
  return std::nullopt;
}

void Restore(const SaveStore& store, std::string_view key, float& field) {
  if (store.HasKey(key)) field = store.GetFloat(key);
}

void Restore(const SaveStore& store, std::string_view key, std::int32_t& field) {
  if (store.HasKey(key)) field = store.GetInt(key);
}

}  // namespace outpost::save
