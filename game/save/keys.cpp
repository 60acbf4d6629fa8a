#include "game/save/keys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/shop/catalogue.h"

namespace outpost::save {

namespace {

constexpr Key kFixedKeys[] = {
    {"CASH", KeyType::kFloat},         {"RP", KeyType::kFloat},
    {"CASH_CLICK", KeyType::kFloat},   {"CASH_SEC", KeyType::kFloat},
    {"RP_SEC", KeyType::kFloat},       {"EVENT", KeyType::kInt},
    {"TIMER_EVENT", KeyType::kFloat},  {"TIMER_MIN", KeyType::kInt},
    {"TIMER_SEC", KeyType::kFloat},    {"TIMER_STOP", KeyType::kInt},
    {"TIMER_EVENT_FAST", KeyType::kInt}, {"LANGUAGE", KeyType::kInt},
    {"FINANCIAL_MANAGER_LVL", KeyType::kInt},
};

struct Table {
  std::vector<std::string> names;  // the shop's keys are built from its item names
  std::vector<Key> keys;

  Table() {
    using shop::ItemKind;
    names.reserve(shop::kCatalogue.size() * 3);
    std::vector<KeyType> types;
    auto add = [&](std::string_view item, std::string_view suffix, KeyType type) {
      names.push_back(std::string(item) + std::string(suffix));
      types.push_back(type);
    };
    // Upgrades first, then researches: the order in which the shop restores them.
    for (const auto& item : shop::kCatalogue) {
      if (!shop::IsUpgrade(item.kind)) continue;
      add(item.name, "_LVL", KeyType::kInt);
      add(item.name, "_COST", KeyType::kFloat);
      if (item.kind == ItemKind::kLockedUpgrade) add(item.name, "_LOCKED", KeyType::kInt);
    }
    for (const auto& item : shop::kCatalogue) {
      if (!shop::IsUpgrade(item.kind)) add(item.name, "_LOCKED", KeyType::kInt);
    }
    keys.assign(std::begin(kFixedKeys), std::end(kFixedKeys));
    for (std::size_t i = 0; i < names.size(); ++i) keys.push_back({names[i], types[i]});
  }
};

const Table& TheTable() {
  static const Table table;
  return table;
}

}  // namespace

std::span<const Key> AllKeys() { return TheTable().keys; }

const Key* FindKey(std::string_view name) {
  auto keys = AllKeys();
  auto it = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.name == name; });
  return it == keys.end() ? nullptr : &*it;
}

void Restore(const SaveStore& store, std::string_view key, float& field) {
  if (store.HasKey(key)) field = store.GetFloat(key);
}

void Restore(const SaveStore& store, std::string_view key, std::int32_t& field) {
  if (store.HasKey(key)) field = store.GetInt(key);
}

}  // namespace outpost::save
