#include "engine/ads/ad_settings.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

namespace outpost::engine {

namespace {

using Json = nlohmann::ordered_json;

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

class Reader {
 public:
  Reader(std::string file, std::vector<Problem>& problems)
      : file_(std::move(file)), problems_(problems) {}

  void Report(const std::string& path, std::string message) {
    problems_.push_back({file_, path, std::move(message)});
  }

  bool ExpectObject(const Json& value, const std::string& path) {
    if (value.is_object()) return true;
    Report(path, "expected an object");
    return false;
  }

  void CheckKeys(const Json& object, const std::string& path,
                 std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : object.items()) {
      bool ok = false;
      std::string list;
      for (std::string_view k : known) {
        ok = ok || key == k;
        if (!list.empty()) list += ", ";
        list += k;
      }
      if (!ok) Report(path + "/" + key, "unknown key \"" + key + "\" (known: " + list + ")");
    }
  }

  void Number(const Json& object, const std::string& path, const char* key, double& out,
              std::optional<std::string> (*check)(double)) {
    auto it = object.find(key);
    if (it == object.end()) return;
    const std::string where = path + "/" + key;
    if (!it->is_number()) return Report(where, "expected a number");
    double v = it->get<double>();
    if (auto wrong = check(v)) return Report(where, *wrong);
    out = v;
  }

  void Flag(const Json& object, const std::string& path, const char* key, bool& out) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_boolean()) return Report(path + "/" + key, "expected true or false");
    out = it->get<bool>();
  }

 private:
  std::string file_;
  std::vector<Problem>& problems_;
};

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
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open() || std::filesystem::is_directory(file)) {
    AdConfigResult result;
    result.problems.push_back({file.string(), "", "cannot read the ad settings"});
    return result;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseAdConfig(text.str(), file.string(), key_from_environment);
}

AdConfigResult ParseAdConfig(std::string_view text, const std::string& file,
                             const char* key_from_environment) {
  AdConfigResult result;
  Reader reader(file, result.problems);
  Json root;
  try {
    root = Json::parse(text, nullptr, true, true);
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    const std::string_view marker = "parse error at ";
    if (auto at = what.find(marker); at != std::string::npos)
      what = what.substr(at + marker.size());
    reader.Report("", "not valid JSON: " + what);
    return result;
  }
  if (!reader.ExpectObject(root, "")) return result;
  reader.CheckKeys(root, "", {"app_key", "interstitial", "rewarded"});

  AdConfig& config = result.config;
  auto key = root.find("app_key");
  if (key == root.end()) {
    if (key_from_environment == nullptr) {
      reader.Report("", "no \"app_key\" (nor " + std::string(kAppKeyVariable) + " set)");
    }
  } else if (!key->is_string() || !IsWellFormedAppKey(key->get<std::string>())) {
    reader.Report("/app_key",
                  "the application key " + std::string(kKeyRule) + ", got " + key->dump());
  } else {
    config.app_key = key->get<std::string>();
  }
  if (key_from_environment != nullptr) {
    if (IsWellFormedAppKey(key_from_environment)) {
      config.app_key = key_from_environment;
    } else {
      result.problems.push_back({kAppKeyVariable, "",
                                 "the application key " + std::string(kKeyRule) + ", got \"" +
                                     std::string(key_from_environment) + "\""});
    }
  }

  AdSettings& network = config.network;
  if (auto it = root.find("interstitial"); it != root.end()) {
    if (reader.ExpectObject(*it, "/interstitial")) {
      reader.CheckKeys(*it, "/interstitial", {"load_seconds", "fill", "seconds"});
      reader.Number(*it, "/interstitial", "load_seconds", network.interstitial_load, CheckSeconds);
      reader.Number(*it, "/interstitial", "fill", network.interstitial_fill, CheckShare);
      reader.Number(*it, "/interstitial", "seconds", network.interstitial_length, CheckSeconds);
    }
  }
  if (auto it = root.find("rewarded"); it != root.end()) {
    if (reader.ExpectObject(*it, "/rewarded")) {
      reader.CheckKeys(*it, "/rewarded", {"available", "seconds"});
      reader.Flag(*it, "/rewarded", "available", network.rewarded_available);
      reader.Number(*it, "/rewarded", "seconds", network.rewarded_length, CheckSeconds);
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
