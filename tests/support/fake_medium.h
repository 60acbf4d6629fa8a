// The browser's localStorage as a map, which can be made to refuse writes (a full quota).
#pragma once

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
  bool Write(std::string_view name, std::string_view text) override {
    if (full) return false;
    items[std::string(name)] = std::string(text);
    return true;
  }

  std::map<std::string, std::string> items;
  bool full = false;
};

}  // namespace outpost::testing
