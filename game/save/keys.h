// Every key the game keeps in the SaveStore, and the helpers all components restore and write
// their fields with. A key is spelled exactly like the field whose value it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/save_store.h"

namespace outpost::save {

/// The 74 keys, each with its one type: the 13 outside the shop, then the shop's, item by item in
/// catalogue order (_LVL, _COST, _LOCKED). Every front-end's store refuses a write to any other.
std::span<const SaveKey> AllKeys();

/// Why a stored value cannot be the value of `key` (kept under the other type, or a value no game
/// writes), or nothing when the game can take it as it is. A key outside the table is not the
/// game's and passes untouched.
std::optional<std::string> WhyUnusable(std::string_view key, SaveType type, std::int32_t i,
                                       float f);

/// If the store has the key, copies its value into the field; a missing key leaves the field.
void Restore(const SaveStore& store, std::string_view key, float& field);
void Restore(const SaveStore& store, std::string_view key, std::int32_t& field);

/// Stages one key; the caller saves once after the keys of one step.
inline void Write(SaveStore& store, std::string_view key, float value) {
  store.SetFloat(key, value);
}
inline void Write(SaveStore& store, std::string_view key, std::int32_t value) {
  store.SetInt(key, value);
}

}  // namespace outpost::save
