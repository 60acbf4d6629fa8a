// The browser's localStorage as a map, which can be made to refuse writes (a full quota) or be
// given a quota of `room` bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/store/item_store.h"

namespace outpost::testing {

class FakeMedium final : public engine::ItemMedium {
 public:
  std::optional<std::string> Read(std::string_view name) override {
    auto it = items.find(std::string(name));
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  // As the browser's quota: a write that would take the items past `room` bytes fails, and a
  // smaller one in place of a larger goes through.
  bool Write(std::string_view name, std::string_view text) override {
    if (full) return false;
    std::size_t after = name.size() + text.size();
    for (const auto& [n, t] : items) after += n == name ? 0 : n.size() + t.size();
    if (after > room) return false;
    items[std::string(name)] = std::string(text);
    return true;
  }
  bool Copy(std::string_view from, std::string_view to) override {
    auto it = items.find(std::string(from));
    return it != items.end() && Write(to, std::string(it->second));
  }

  std::map<std::string, std::string> items;
  bool full = false;
  std::size_t room = SIZE_MAX;
};

}  // namespace outpost::testing
