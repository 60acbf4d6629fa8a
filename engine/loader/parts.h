// Part files: {"include": "parts/shop.json"} in a scene's objects stands for the objects of that
// file. This reads and parses them, names them in problems as the scene names them, refuses
// parts that include each other in a circle, and keeps their JSON for the views into it.
#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/loader/location.h"

namespace outpost::engine::loader {

class PartFiles {
 public:
  PartFiles(Reports& reports, std::string scene_file, std::filesystem::path asset_dir)
      : reports_(reports), scene_file_(std::move(scene_file)), asset_dir_(std::move(asset_dir)) {}

  /// The part `relative` (to the scene's folder) as parsed JSON, with `name` set to how
  /// problems name it; null when it cannot be read or is refused (reported at `loc` or in it).
  const Json* Open(const std::string& relative, const Loc& loc, std::string& name);
  /// Around reading the objects of a file (the scene or a part), to find circles.
  void Enter(std::string name) { reading_.push_back(std::move(name)); }
  void Leave() { reading_.pop_back(); }

 private:
  Reports& reports_;
  std::string scene_file_;
  std::filesystem::path asset_dir_;
  std::vector<std::string> reading_;
  std::deque<Json> parts_;  // a deque keeps each where it is
};

}  // namespace outpost::engine::loader
