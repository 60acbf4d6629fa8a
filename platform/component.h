// The base of every game component, and the table through which the engine sees its fields and
// operations by name (the scene sets fields, buttons and timed calls name operations, and the
// headless runner reads and sets both).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ad_service.h"
#include "platform/device.h"
#include "platform/save_store.h"
#include "platform/scheduler.h"
#include "platform/settings_store.h"
#include "platform/ui.h"

namespace outpost {

class Component;

/// What the platform lends every component.
struct Services {
  SaveStore& store;
  Scheduler& scheduler;
  Device& device;
  AdService& ads;
  const FrameClock& clock;
  /// The player's settings, apart from the save: our own parts keep what they have shown here.
  SettingsStore& settings;
};

enum class FieldType { kInt, kFloat, kBool, kText, kObject, kLabel, kImage, kComponent };

/// kScene: the scene must give the field its starting value or reference.
/// kComponent: the component fills it itself (texts it writes, flags it starts with).
enum class Origin { kScene, kComponent };

/// Parts a referenced object must carry.
struct Needs {
  bool button = false;
  bool image = false;
  bool animation = false;
};

struct FieldInfo {
  std::string_view name;
  FieldType type;
  Origin origin;
  void* address;  // int32_t*, float*, bool*, std::string*, UiObject**, TextLabel**, UiImage**
  Needs needs{};
  std::span<const std::string_view> clips{};  // clips the component plays on the object
  std::string_view component_type{};          // kComponent: the type it must refer to
  bool (*assign_component)(void* address, Component& value) = nullptr;
};

struct OperationInfo {
  std::string_view name;
  void (*invoke)(Component& self, int arg);
  int arg;
};

/// Requirements on the object that carries a component, if it plays clips on it.
struct HostInfo {
  bool required = false;
  std::span<const std::string_view> clips{};
};

/// A field under its own name, so the two cannot drift apart:
/// s.Object(OUTPOST_FIELD(TROPHY_1_1)) is s.Object("TROPHY_1_1", TROPHY_1_1).
#define OUTPOST_FIELD(field) #field, field

/// Filled by Component::Describe, in the component's declared order.
class Schema {
 public:
  void Int(std::string_view name, std::int32_t& field, Origin origin = Origin::kScene) {
    fields_.push_back({name, FieldType::kInt, origin, &field});
  }
  void Float(std::string_view name, float& field, Origin origin = Origin::kScene) {
    fields_.push_back({name, FieldType::kFloat, origin, &field});
  }
  void Bool(std::string_view name, bool& field, Origin origin = Origin::kScene) {
    fields_.push_back({name, FieldType::kBool, origin, &field});
  }
  void Text(std::string_view name, std::string& field) {
    fields_.push_back({name, FieldType::kText, Origin::kComponent, &field});
  }
  void Object(std::string_view name, UiObject*& field, Needs needs = {},
              std::span<const std::string_view> clips = {}) {
    fields_.push_back({name, FieldType::kObject, Origin::kScene, &field, needs, clips});
  }
  void Label(std::string_view name, TextLabel*& field) {
    fields_.push_back({name, FieldType::kLabel, Origin::kScene, &field});
  }
  void Image(std::string_view name, UiImage*& field) {
    fields_.push_back({name, FieldType::kImage, Origin::kScene, &field});
  }
  template <class C>
  void Ref(std::string_view name, C*& field) {
    FieldInfo info{name, FieldType::kComponent, Origin::kScene, &field};
    info.component_type = C::kTypeName;
    info.assign_component = [](void* address, Component& value) {
      auto* typed = dynamic_cast<C*>(&value);
      if (typed == nullptr) return false;
      *static_cast<C**>(address) = typed;
      return true;
    };
    fields_.push_back(info);
  }
  /// An operation without argument: Op<&Clicker::CLICK>("CLICK").
  template <auto Method>
  void Op(std::string_view name) {
    operations_.push_back({name, &Invoke<Method>, 0});
  }
  /// An operation of a family, told apart by its argument: Op<&Shop::Tap>("TANK", 7).
  template <auto Method>
  void Op(std::string_view name, int arg) {
    operations_.push_back({name, &Invoke<Method>, arg});
  }
  void Host(HostInfo host) { host_ = host; }

  const std::vector<FieldInfo>& fields() const { return fields_; }
  const std::vector<OperationInfo>& operations() const { return operations_; }
  const HostInfo& host() const { return host_; }

 private:
  template <class M>
  struct ClassOf;
  template <class C>
  struct ClassOf<void (C::*)()> {
    using type = C;
  };
  template <class C>
  struct ClassOf<void (C::*)(int)> {
    using type = C;
  };

  template <auto Method>
  static void Invoke(Component& self, int arg) {
    using C = typename ClassOf<decltype(Method)>::type;
    if constexpr (std::is_invocable_v<decltype(Method), C&, int>) {
      (static_cast<C&>(self).*Method)(arg);
    } else {
      (void)arg;
      (static_cast<C&>(self).*Method)();
    }
  }

  std::vector<FieldInfo> fields_;
  std::vector<OperationInfo> operations_;
  HostInfo host_;
};

/// A game component: plain public fields, operations without arguments, a start-up run once
/// before the first frame and a step run once every frame.
class Component {
 public:
  virtual ~Component() = default;
  virtual std::string_view TypeName() const = 0;
  virtual void Describe(Schema& schema) = 0;
  virtual void Start() {}
  virtual void Step() {}
  /// The app was paused (true) or resumed (false).
  virtual void OnPause(bool paused) { (void)paused; }

  /// Called by the engine when the scene is wired, before Start.
  void Attach(Services& services, UiObject* host) {
    services_ = &services;
    host_ = host;
  }

 protected:
  SaveStore& Store() const { return services_->store; }
  /// The timed calls: ask for one of this component's operations after a delay.
  Scheduler& Calls() const { return services_->scheduler; }
  outpost::Device& Device() const { return services_->device; }
  AdService& Ads() const { return services_->ads; }
  float FrameTime() const { return services_->clock.FrameTime(); }
  SettingsStore& Settings() const { return services_->settings; }
  UiObject* HostObject() const { return host_; }

 private:
  Services* services_ = nullptr;
  UiObject* host_ = nullptr;
};

}  // namespace outpost
