// What names other objects: a button's actions ("Clicker.BUY", "show PANEL", "hide PANEL",
// "play PANEL SHOW", and "buy PRODUCT", which names a product of the app store) and a clip
// track's "target". They are noted while the objects load and
// looked up once every object exists, so a name may point further down the file.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/loader/location.h"
#include "engine/loader/values.h"
#include "engine/registry.h"
#include "engine/scene.h"

namespace outpost::engine::loader {

/// The object named `name`, or null with a problem at `loc`.
Node* FindObject(Scene& scene, Values& values, const std::string& name, const Loc& loc);
/// True when the object plays every clip in `clips`; `why` names who needs them.
bool CheckClips(Values& values, Node& node, std::span<const std::string_view> clips, const Loc& loc,
                const std::string& why);

class Actions {
 public:
  /// `products` are the ids the app store sells.
  Actions(Values& values, Scene& scene, Registry& registry, std::span<const std::string> products)
      : values_(values), scene_(scene), registry_(registry), products_(products) {}

  /// Track `track` of clip `clip` of `owner` animates the object `name`.
  void AddTarget(Node& owner, std::size_t clip, std::size_t track, std::string name, Loc loc);
  /// The button runs these actions, each with its place.
  void AddButton(engine::Button& button, std::vector<std::pair<std::string, Loc>> actions);
  /// Once every object is there.
  void Resolve();

 private:
  std::optional<Action> Parse(const std::string& text, const Loc& loc);

  struct PendingTarget {
    Node* owner;
    std::size_t clip;
    std::size_t track;
    std::string name;
    Loc loc;
  };
  struct PendingActions {
    engine::Button* button = nullptr;
    std::vector<std::pair<std::string, Loc>> actions;
  };

  Values& values_;
  Scene& scene_;
  Registry& registry_;
  std::span<const std::string> products_;
  std::vector<PendingTarget> targets_;
  std::vector<PendingActions> buttons_;
};

}  // namespace outpost::engine::loader
