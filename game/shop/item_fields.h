// The names of the shop items' fields, item + suffix (SECURITY_GUARD_LVL, ISS_INDICATOR ...),
// built once from the catalogue. Those of _LVL, _COST and _LOCKED are also the items' saved keys.
#pragma once

#include <cstddef>
#include <string_view>

namespace outpost::shop {

enum ItemField {
  kLvl,
  kCost,
  kLvlString,
  kCostString,
  kLvlText,
  kCostText,
  kLockedPanel,
  kIndicator,
  kLocked,
  kItemFieldCount
};

/// Kept for the life of the program: the schema, the scene, the store and the key table hold
/// views of it.
std::string_view FieldName(std::size_t item, ItemField field);

}  // namespace outpost::shop
