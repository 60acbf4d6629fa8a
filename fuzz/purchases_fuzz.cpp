// Fuzz target: any text as the purchase settings file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/purchases/purchase_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  outpost::engine::ParsePurchaseConfig(text, "purchases.json");
  return 0;
}
