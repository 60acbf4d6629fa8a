// Fuzz target: any text as the ad settings file, read once alone and once with the key's
// variable set to the text's first line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ads/ad_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  outpost::engine::ParseAdConfig(text, "ads.json", nullptr);
  const std::string variable(text.substr(0, text.find('\n')));
  outpost::engine::ParseAdConfig(text, "ads.json", variable.c_str());
  return 0;
}
