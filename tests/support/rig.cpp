/*
 * Builds a scene to fit the given components, then runs an engine over it. The constructor
 * registers the components and points their reference fields at nodes, parts or one another. No
 * engine exists until Start, so Frame and Wait must come after it. Restart carries the store's
 * committed content and the same scene and registry into a new engine.
 */
#include "tests/support/rig.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace outpost::testing {

Rig::Rig(std::initializer_list<Component*> components, engine::StoreContent stored,
         engine::LocaleInfo locale)
    : components_(components),
      store_(std::make_unique<engine::MemoryStore>(std::move(stored))),
      device_(std::move(locale)) {
  // Registration is finished before any wiring, so a component field can point to a component that
  // comes later in the list.
  for (Component* c : components_) registry_.Add(*c);
  for (const auto& entry : registry_.entries()) {
    // Nodes are shared by name: when two fields have the same name, the second gets the first
    // one's node, and only the parts it lacks are added.
    auto make = [&](std::string_view name) -> engine::Node& {
      if (engine::Node* existing = scene_.Find(name)) return *existing;
      return scene_.CreateNode(std::string(name), nullptr);
    };
    auto add_clips = [](engine::Node& node, std::span<const std::string_view> clips) {
      engine::Animator& animator = node.animator() ? *node.animator() : node.AddAnimator();
      for (std::string_view clip : clips) {
        if (animator.Find(clip) == nullptr) animator.clips.push_back({std::string(clip), 0, {}});
      }
    };
    if (entry->schema.host().required) {
      engine::Node& host = make(std::string(entry->type) + "_HOST");
      add_clips(host, entry->schema.host().clips);
      entry->host = &host;
    }
    for (const FieldInfo& field : entry->schema.fields()) {
      switch (field.type) {
        case FieldType::kObject: {
          engine::Node& node = make(field.name);
          if (field.needs.button && !node.button()) node.AddButton();
          if (field.needs.image && !node.image()) node.AddImage();
          if (field.needs.animation || !field.clips.empty()) add_clips(node, field.clips);
          *static_cast<UiObject**>(field.address) = &node;
          break;
        }
        case FieldType::kLabel: {
          engine::Node& node = make(field.name);
          engine::Label& label = node.label() ? *node.label() : node.AddLabel();
          *static_cast<TextLabel**>(field.address) = &label;
          break;
        }
        case FieldType::kImage: {
          engine::Node& node = make(field.name);
          engine::Image& image = node.image() ? *node.image() : node.AddImage();
          *static_cast<UiImage**>(field.address) = &image;
          break;
        }
        // A missing target, or one the field does not accept, throws here, before any test step
        // runs.
        case FieldType::kComponent: {
          engine::ComponentEntry* target = registry_.Find(field.component_type);
          if (target == nullptr || !field.assign_component(field.address, *target->component)) {
            throw std::logic_error("rig: no component for " + std::string(field.name));
          }
          break;
        }
        default:
          break;
      }
    }
  }
}

void Rig::Start(engine::EngineOptions options) {
  engine_ = std::make_unique<engine::Engine>(scene_, registry_, *store_, device_, options);
  engine_->Start();
}

void Rig::Wait(double seconds, double dt) {
  // The small allowance keeps a rounding error from adding a frame: 1 s at 1/60 gives 59.99994, so
  // 60 frames. A part of a frame counts as a whole one: 0.02 s gives 2.
  double frames = std::ceil((seconds - 1e-6) / dt);
  for (int i = 0; i < static_cast<int>(frames); ++i) Frame(dt);
}

// An unknown name throws, so the reference is always to a real node.
engine::Node& Rig::Object(std::string_view name) {
  engine::Node* node = scene_.Find(name);
  if (node == nullptr) throw std::logic_error("rig: no object " + std::string(name));
  return *node;
}

void Rig::Restart(engine::EngineOptions options) {
  // The engine was built on the store that the next line destroys, so it goes first. References
  // taken earlier from engine() or store() dangle after this.
  engine_.reset();
  store_ = std::make_unique<engine::MemoryStore>(store_->committed());
  device_.Reset();
  Start(options);
}

}  // namespace outpost::testing
