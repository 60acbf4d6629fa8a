/*
 * Joins every catalogue name with every suffix on the first request, then answers from that table
 * by position; neither index is checked.
 */
#include "game/shop/item_fields.h"

#include <array>
#include <string>

#include "game/shop/catalogue.h"

namespace outpost::shop {

namespace {

// In the order of ItemField, whose value is the position here: kLocked is 8 and picks "_LOCKED",
// so both must be reordered together.
constexpr std::string_view kSuffixes[kItemFieldCount] = {
    "_LVL",       "_COST",         "_LVL_STRING", "_COST_STRING", "_LVL_TEXT",
    "_COST_TEXT", "_LOCKED_PANEL", "_INDICATOR",  "_LOCKED"};

using NameTable = std::array<std::array<std::string, kItemFieldCount>, kCatalogue.size()>;

const NameTable& Names() {
  static const NameTable names = [] {
    NameTable table;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
      for (int f = 0; f < kItemFieldCount; ++f) {
        table[i][f] = std::string(kCatalogue[i].name) + std::string(kSuffixes[f]);
      }
    }
    return table;
  }();
  return names;
}

}  // namespace

std::string_view FieldName(std::size_t item, ItemField field) {
  return Names()[item][field];
}

}  // namespace outpost::shop
