#include "engine/loader/parts.h"

#include <algorithm>

namespace outpost::engine::loader {

namespace fs = std::filesystem;

const Json* PartFiles::Open(const std::string& relative, const Loc& loc, std::string& name) {
  name = (fs::path(scene_file_).parent_path() / relative).string();
  if (std::find(reading_.begin(), reading_.end(), name) != reading_.end()) {
    reports_.Report(loc, "parts include each other in a circle: " + name);
    return nullptr;
  }
  std::string why;
  std::optional<std::string> text = json::ReadFile(asset_dir_ / relative, why);
  if (!text) {
    reports_.Report(loc, "cannot read the part " + name + ": " + why);
    return nullptr;
  }
  std::optional<Json> root = json::Parse(*text, name, reports_.problems());
  if (!root) return nullptr;
  return &parts_.emplace_back(std::move(*root));
}

}  // namespace outpost::engine::loader
