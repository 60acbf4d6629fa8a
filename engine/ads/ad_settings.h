// The ad settings file, ads.json beside the scene: the game's application key and how the
// simulated network behaves. The environment variable OUTPOST_AD_APP_KEY, when set, gives the
// key in place of the file's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/json/json_reader.h"

namespace outpost::engine {

inline constexpr const char* kAppKeyVariable = "OUTPOST_AD_APP_KEY";

struct AdConfig {
  std::string app_key;
  AdSettings network;
};

struct AdConfigResult {
  AdConfig config;  // meaningful only without problems
  std::vector<Problem> problems;
  bool ok() const { return problems.empty(); }
};

/// The settings file for `scene`: ads.json in the same folder.
std::filesystem::path AdSettingsFile(const std::filesystem::path& scene);

/// Reads and checks the file; `key_from_environment` is the variable's value, null when unset.
/// Every problem is reported at once, naming the file (or the variable) and the place.
AdConfigResult LoadAdConfig(const std::filesystem::path& file, const char* key_from_environment);
AdConfigResult ParseAdConfig(std::string_view text, const std::string& file,
                             const char* key_from_environment);

/// Network settings from a command line, each in place of the file's when given.
struct AdOverrides {
  std::optional<bool> rewarded_available;
  std::optional<double> interstitial_fill;
  std::optional<double> interstitial_length;
  std::optional<double> rewarded_length;

  void ApplyTo(AdSettings& settings) const;
};

/// Takes one option, "--ads-rewarded available|unavailable", "--ads-fill SHARE",
/// "--ads-interstitial-seconds S" or "--ads-video-seconds S", by its name without "--ads-".
/// Returns what is wrong with it, or nothing.
std::optional<std::string> SetAdOption(std::string_view name, std::string_view value,
                                       AdOverrides& overrides);

}  // namespace outpost::engine
