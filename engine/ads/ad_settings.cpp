#include "engine/ads/ad_settings.h"

#include <cmath>
#include <cstdlib>

#include "engine/json/json_reader.h"
#include "engine/printable.h"

namespace outpost::engine {

namespace {

using json::Json;

constexpr std::string_view kKeyRule = "must be 9 lowercase hexadecimal digits";

// One rule for each kind of number, shared by the file and the command line.
std::optional<std::string> CheckShare(double v) {
  if (std::isfinite(v) && v >= 0 && v <= 1) return std::nullopt;
  return "expected a share from 0 to 1";
}
std::optional<std::string> CheckSeconds(double v) {
  if (std::isfinite(v) && v >= 0) return std::nullopt;
  return "expected a number of seconds, 0 or more";
}

using json::Checker;

/// A number member checked by `check`, into `out`; left as it is when the member is missing.
void Number(Checker& checker, const Json& object, const std::string& path, std::string_view key,
            double& out, std::optional<std::string> (*check)(double)) {
  const Json* value = Checker::Member(object, key);
  if (value == nullptr) return;
  const std::string where = Checker::Into(path, key);
  if (!checker.Expect(*value, where, value->is_number(), "a number")) return;
  const double v = value->get<double>();
  if (auto wrong = check(v)) return checker.Report(where, *wrong);
  out = v;
}

void Flag(Checker& checker, const Json& object, const std::string& path, std::string_view key,
          bool& out) {
  const Json* value = Checker::Member(object, key);
  if (value == nullptr) return;
  if (!checker.Expect(*value, Checker::Into(path, key), value->is_boolean(), "true or false")) {
    return;
  }
  out = value->get<bool>();
}

// Seconds are doubles, read as the runner reads its other times; the C locale is never changed,
// so the separator is always '.'.
std::optional<double> ParseNumber(std::string_view text) {
  const std::string s(text);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::filesystem::path AdSettingsFile(const std::filesystem::path& scene) {
  return scene.parent_path() / "ads.json";
}

AdConfigResult LoadAdConfig(const std::filesystem::path& file, const char* key_from_environment) {
  std::string why;
  std::optional<std::string> text = json::ReadFile(file, why);
  if (!text) {
    AdConfigResult result;
    result.problems.push_back({file.string(), "", "cannot read the ad settings: " + why});
    return result;
  }
  return ParseAdConfig(*text, file.string(), key_from_environment);
}

AdConfigResult ParseAdConfig(std::string_view text, const std::string& file,
                             const char* key_from_environment) {
  AdConfigResult result;
  Checker checker(file, result.problems);
  std::optional<Json> parsed = json::Parse(text, file, result.problems);
  if (!parsed) return result;
  const Json& root = *parsed;
  if (!checker.ExpectObject(root, "")) return result;
  checker.CheckKeys(root, "", {"app_key", "interstitial", "rewarded"});

  AdConfig& config = result.config;
  const Json* key = Checker::Member(root, "app_key");
  if (key == nullptr) {
    if (key_from_environment == nullptr) {
      checker.Report("", "no \"app_key\" (nor " + std::string(kAppKeyVariable) + " set)");
    }
  } else if (!key->is_string() || !IsWellFormedAppKey(key->get<std::string>())) {
    checker.Report("/app_key",
                   "the application key " + std::string(kKeyRule) + ", got " + key->dump());
  } else {
    config.app_key = key->get<std::string>();
  }
  if (key_from_environment != nullptr) {
    if (IsWellFormedAppKey(key_from_environment)) {
      config.app_key = key_from_environment;
    } else {
      // The variable may hold anything, line breaks included: shown escaped, on one line.
      result.problems.push_back({kAppKeyVariable, "",
                                 "the application key " + std::string(kKeyRule) + ", got \"" +
                                     Printable(key_from_environment) + "\""});
    }
  }

  AdSettings& network = config.network;
  if (const Json* it = Checker::Member(root, "interstitial")) {
    if (checker.ExpectObject(*it, "/interstitial")) {
      checker.CheckKeys(*it, "/interstitial", {"load_seconds", "fill", "seconds"});
      Number(checker, *it, "/interstitial", "load_seconds", network.interstitial_load,
             CheckSeconds);
      Number(checker, *it, "/interstitial", "fill", network.interstitial_fill, CheckShare);
      Number(checker, *it, "/interstitial", "seconds", network.interstitial_length, CheckSeconds);
    }
  }
  if (const Json* it = Checker::Member(root, "rewarded")) {
    if (checker.ExpectObject(*it, "/rewarded")) {
      checker.CheckKeys(*it, "/rewarded", {"available", "seconds"});
      Flag(checker, *it, "/rewarded", "available", network.rewarded_available);
      Number(checker, *it, "/rewarded", "seconds", network.rewarded_length, CheckSeconds);
    }
  }
  return result;
}

void AdOverrides::ApplyTo(AdSettings& settings) const {
  if (rewarded_available) settings.rewarded_available = *rewarded_available;
  if (interstitial_fill) settings.interstitial_fill = *interstitial_fill;
  if (interstitial_length) settings.interstitial_length = *interstitial_length;
  if (rewarded_length) settings.rewarded_length = *rewarded_length;
}

std::optional<std::string> SetAdOption(std::string_view name, std::string_view value,
                                       AdOverrides& overrides) {
  const std::string option = "--ads-" + std::string(name) + " " + std::string(value) + ": ";
  if (name == "rewarded") {
    if (value != "available" && value != "unavailable") {
      return option + "expected available or unavailable";
    }
    overrides.rewarded_available = value == "available";
    return std::nullopt;
  }
  struct NumberOption {
    std::string_view name;
    std::optional<double> AdOverrides::*field;
    std::optional<std::string> (*check)(double);
  };
  static constexpr NumberOption kNumbers[] = {
      {"fill", &AdOverrides::interstitial_fill, CheckShare},
      {"interstitial-seconds", &AdOverrides::interstitial_length, CheckSeconds},
      {"video-seconds", &AdOverrides::rewarded_length, CheckSeconds},
  };
  for (const NumberOption& n : kNumbers) {
    if (name != n.name) continue;
    auto v = ParseNumber(value);
    if (!v) return option + "expected a number";
    if (auto wrong = n.check(*v)) return option + *wrong;
    overrides.*(n.field) = *v;
    return std::nullopt;
  }
  return "unknown option --ads-" + std::string(name) +
         " (known: --ads-rewarded, --ads-fill, --ads-interstitial-seconds, --ads-video-seconds)";
}

}  // namespace outpost::engine
