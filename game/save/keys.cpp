#include "game/save/keys.h"

#include <iterator>
#include <vector>

#include "game/shop/catalogue.h"
#include "game/shop/item_fields.h"

namespace outpost::save {

namespace {

constexpr SaveKey kFixedKeys[] = {
    {"CASH", SaveType::kFloat},
    {"RP", SaveType::kFloat},
    {"CASH_CLICK", SaveType::kFloat},
    {"CASH_SEC", SaveType::kFloat},
    {"RP_SEC", SaveType::kFloat},
    {"EVENT", SaveType::kInt},
    {"TIMER_EVENT", SaveType::kFloat},
    {"TIMER_MIN", SaveType::kInt},
    {"TIMER_SEC", SaveType::kFloat},
    {"TIMER_STOP", SaveType::kInt},
    {"TIMER_EVENT_FAST", SaveType::kInt},
    {"LANGUAGE", SaveType::kInt},
    {"FINANCIAL_MANAGER_LVL", SaveType::kInt},
};

// The shop's keys are views of its field names, so the two cannot differ.
std::vector<SaveKey> BuildTable() {
  using namespace shop;
  std::vector<SaveKey> keys(std::begin(kFixedKeys), std::end(kFixedKeys));
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    const ItemKind kind = kCatalogue[i].kind;
    if (IsUpgrade(kind)) {
      keys.push_back({FieldName(i, kLvl), SaveType::kInt});
      keys.push_back({FieldName(i, kCost), SaveType::kFloat});
    }
    if (HasLock(kind)) keys.push_back({FieldName(i, kLocked), SaveType::kInt});
  }
  return keys;
}

}  // namespace

std::span<const SaveKey> AllKeys() {
  static const std::vector<SaveKey> keys = BuildTable();
  return keys;
}

void Restore(const SaveStore& store, std::string_view key, float& field) {
  if (store.HasKey(key)) field = store.GetFloat(key);
}

void Restore(const SaveStore& store, std::string_view key, std::int32_t& field) {
  if (store.HasKey(key)) field = store.GetInt(key);
}

}  // namespace outpost::save
