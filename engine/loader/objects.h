// The scene's objects: the canvas, and each object with its rect, label, image, button and
// clips, in the tree the file writes, with template instances and part files in their place.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/loader/actions.h"
#include "engine/loader/location.h"
#include "engine/loader/parts.h"
#include "engine/loader/templates.h"
#include "engine/loader/values.h"
#include "engine/scene.h"

namespace outpost::engine::loader {

/// Objects inside each other, counting template instances and included parts as a level; the
/// real scene goes 8 deep.
inline constexpr std::size_t kMaxObjectDepth = 50;

class ObjectLoader {
 public:
  struct Parts {
    Templates& templates;
    PartFiles& files;
    Actions& actions;
    /// Where each part's "components" goes, to be bound with the scene's.
    std::vector<View>& component_lists;
    /// And each part's "effects".
    std::vector<View>& effect_lists;
  };
  ObjectLoader(Values& values, Scene& scene, std::filesystem::path asset_dir, Parts parts)
      : values_(values), scene_(scene), asset_dir_(std::move(asset_dir)), parts_(parts) {}

  void LoadCanvas(const View& v);
  /// An array of objects, under `parent` (null for the top).
  void LoadObjects(const View& list, Node* parent);

 private:
  void LoadObject(const View& v, Node* parent);
  void LoadPart(const View& v, Node* parent);
  void LoadInstance(const View& v, Node* parent);
  void LoadRect(const View& v, Node& node);
  void LoadAnchor(const View& v, Node& node);
  void LoadScroll(const View& v, Node& node);
  void LoadLabel(const View& v, Node& node);
  void LoadImage(const View& v, Node& node);
  void LoadButton(const View& v, Node& node);
  void LoadClips(const View& v, Node& node);
  void LoadTrack(const View& v, Node& node, std::size_t clip, std::size_t index, Track& track);

  Values& values_;
  Scene& scene_;
  std::filesystem::path asset_dir_;
  Parts parts_;
  std::map<std::string, Loc, std::less<>> name_places_;
  std::size_t depth_ = 0;
};

}  // namespace outpost::engine::loader
