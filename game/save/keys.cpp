/*
 * Builds the one table of saved keys, with each key's type and range, and judges stored values
 * against it. The table is made on the first call to AllKeys and then shared: WhyUnusable searches
 * it by name, and the save codes refer to a key by its position in it. Restore works on the store
 * directly and checks no range.
 */
#include "game/save/keys.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "game/events/chain.h"
#include "game/shop/catalogue.h"
#include "game/shop/item_fields.h"
#include "game/shop/shop.h"
#include "platform/number_text.h"

namespace outpost::save {

namespace {

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// The timer's values go below zero for a frame or after a cut, so they have no lower limit.
constexpr SaveKey kFixedKeys[] = {
    {"CASH", SaveType::kFloat},
    {"RP", SaveType::kFloat},
    {"CASH_CLICK", SaveType::kFloat},
    {"CASH_SEC", SaveType::kFloat},
    {"RP_SEC", SaveType::kFloat},
    {"EVENT", SaveType::kInt, 0, events::kLastState},
    {"TIMER_EVENT", SaveType::kFloat},
    {"TIMER_MIN", SaveType::kInt},
    {"TIMER_SEC", SaveType::kFloat},
    {"TIMER_STOP", SaveType::kInt, 0, 1},
    {"TIMER_EVENT_FAST", SaveType::kInt, 0, 1},
    {"LANGUAGE", SaveType::kInt, 1, 2},
    {"FINANCIAL_MANAGER_LVL", SaveType::kInt, 0, kNoLimit},
};

// The shop's keys are views of its field names, so the two cannot differ.
std::vector<SaveKey> BuildTable() {
  using namespace shop;
  // The order is part of the save code format: a code carries the number of keys and their values
  // by position, but no names. Moving a key would make an existing code load its value into
  // another field.
  std::vector<SaveKey> keys(std::begin(kFixedKeys), std::end(kFixedKeys));
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    const ItemKind kind = kCatalogue[i].kind;
    if (IsUpgrade(kind)) {
      keys.push_back({FieldName(i, kLvl), SaveType::kInt, 0, ShopItem::kMaxLevel});
      keys.push_back({FieldName(i, kCost), SaveType::kFloat, 0, kNoLimit});
    }
    // A lock is 0 or 1; a two-step research's is 2 once it is bought.
    if (HasLock(kind)) {
      keys.push_back({FieldName(i, kLocked), SaveType::kInt, 0,
                      kind == ItemKind::kTwoStepResearch ? 2.0 : 1.0});
    }
  }
  return keys;
}

}  // namespace

std::span<const SaveKey> AllKeys() {
  // Never changed after it is built, so the spans handed out stay valid.
  static const std::vector<SaveKey> keys = BuildTable();
  return keys;
}

// Only the argument that matches the type is looked at, i for an integer and f for a float. The
// type is compared before the range, because a value of the wrong type is not in the argument the
// range test would read.
std::optional<std::string> WhyUnusable(std::string_view name, SaveType type, std::int32_t i,
                                       float f) {
  const auto keys = AllKeys();
  const auto it =
      std::find_if(keys.begin(), keys.end(), [&](const SaveKey& k) { return k.name == name; });
  if (it == keys.end()) return std::nullopt;
  const SaveKey& key = *it;
  if (type != key.type) {
    return type == SaveType::kInt ? "an integer where the game keeps a float"
                                  : "a float where the game keeps an integer";
  }
  // Without an upper limit only the lower one can have failed, and rounding infinity to an integer
  // has no defined result. A FINANCIAL_MANAGER_LVL of -3 gives "-3, below 0"; a LANGUAGE of 5
  // gives "5, outside 1 to 2".
  const auto range = [&](const std::string& shown) -> std::string {
    if (key.hi == kNoLimit) return shown + ", below " + std::to_string(std::lround(key.lo));
    return shown + ", outside " + std::to_string(std::lround(key.lo)) + " to " +
           std::to_string(std::lround(key.hi));
  };
  if (type == SaveType::kInt) {
    if (i < key.lo || i > key.hi) return range(std::to_string(i));
    return std::nullopt;
  }
  // NaN needs its own test, since each comparison with it is false and it would pass the range
  // check below.
  if (std::isnan(f)) return "not a number";
  if (std::isinf(f)) return "infinite";
  if (static_cast<double>(f) < key.lo) {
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
