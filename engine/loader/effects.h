// The scene's "effects": each one a burst of particles and tweens under a name, checked value by
// value, with the place of every problem.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "engine/loader/location.h"
#include "engine/loader/values.h"
#include "engine/scene.h"

namespace outpost::engine::loader {

class EffectLoader {
 public:
  EffectLoader(Values& values, Scene& scene, std::filesystem::path asset_dir)
      : values_(values), scene_(scene), asset_dir_(std::move(asset_dir)) {}

  /// An "effects" object of the scene or of a part; names are unique across all of them.
  void Load(const View& v);

 private:
  void LoadEffect(const std::string& name, const View& v);
  void LoadParticles(const View& v, effects::Particles& particles);
  void LoadTween(const View& v, effects::Tween& tween);
  void LoadText(const View& v, effects::TextLook& text);
  void LoadCrowd(const View& v, effects::Crowd& crowd);
  std::optional<float> Number(const View& object, std::string_view key, float low, float high,
                              std::string_view what);

  Values& values_;
  Scene& scene_;
  std::filesystem::path asset_dir_;
  std::map<std::string, std::string, std::less<>> places_;
};

}  // namespace outpost::engine::loader
