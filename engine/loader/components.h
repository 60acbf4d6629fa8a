// Binding the components: each entry under "components" (of the scene and its parts) sets a
// component's host object and its scene fields. Nothing is written into a component until
// Apply(), which runs only when the whole scene is sound.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/loader/location.h"
#include "engine/loader/values.h"
#include "engine/registry.h"
#include "engine/scene.h"

namespace outpost::engine::loader {

class ComponentBinder {
 public:
  ComponentBinder(Values& values, Scene& scene, Registry& registry)
      : values_(values), scene_(scene), registry_(registry) {}

  /// Every "components" object found; `top` is the scene's top level, for what is missing.
  void Bind(const std::vector<View>& lists, const View& top);
  void Apply();

 private:
  void LoadComponent(ComponentEntry& entry, const View& v);
  void LoadField(const std::string& type, const FieldInfo& info, const View& v);
  void LoadObjectField(const std::string& field, const FieldInfo& info, const View& v);
  void LoadComponentField(const std::string& field, const FieldInfo& info, const View& v);
  template <class T>
  void Assign(const FieldInfo& info, T value) {
    apply_.push_back([address = info.address, value] { *static_cast<T*>(address) = value; });
  }

  Values& values_;
  Scene& scene_;
  Registry& registry_;
  std::vector<std::function<void()>> apply_;
};

}  // namespace outpost::engine::loader
