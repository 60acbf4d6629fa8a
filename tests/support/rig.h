// A test rig for game components: a scene made up on the spot from the components' own field
// tables (one object per object field, named like the field, with the parts it needs), wired to
// a real engine over an in-memory store. Tests then drive frames, operations and taps.
#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/store/staged_store.h"

namespace outpost::testing {

class Rig {
 public:
  /// Describes every component and wires every reference: object fields to fresh objects,
  /// component fields to the component of that type among `components`. Scalar fields keep the
  /// values the test gave them.
  explicit Rig(std::initializer_list<Component*> components, engine::StoreContent stored = {},
               engine::LocaleInfo locale = {});

  /// Runs every start-up, at time 0.
  void Start(engine::EngineOptions options = {});
  void Frame(double dt = 1.0 / 60.0) { engine_->Frame(dt); }
  void Frames(int count, double dt = 1.0 / 60.0) {
    for (int i = 0; i < count; ++i) Frame(dt);
  }
  /// Runs frames until `seconds` of game time have passed.
  void Wait(double seconds, double dt = 1.0 / 60.0);

  engine::Node& Object(std::string_view name);
  engine::Engine& engine() { return *engine_; }
  engine::MemoryStore& store() { return *store_; }
  engine::HostDevice& device() { return device_; }
  engine::Scene& scene() { return scene_; }
  engine::Registry& registry() { return registry_; }

  /// A kill and a new start: the components keep their fields (the test resets them as the scene
  /// would), the store keeps only what was committed, timed calls are gone.
  void Restart(engine::EngineOptions options = {});

 private:
  std::vector<Component*> components_;
  engine::Scene scene_;
  engine::Registry registry_;
  std::unique_ptr<engine::MemoryStore> store_;
  engine::HostDevice device_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace outpost::testing
