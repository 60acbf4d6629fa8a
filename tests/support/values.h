// Stored values written short, for the tables of what a store holds.
#pragma once

#include <cstdint>

#include "engine/store/staged_store.h"

namespace outpost::testing {

inline engine::StoredValue Int(std::int32_t i) {
  return {.type = engine::StoredValue::Type::kInt, .i = i};
}
inline engine::StoredValue Float(float f) {
  return {.type = engine::StoredValue::Type::kFloat, .f = f};
}

}  // namespace outpost::testing
