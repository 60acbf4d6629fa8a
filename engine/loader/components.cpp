/*
 * Checks what the scene says about each registered component and queues the writes that would
 * carry it out. Bind goes through the lists, matches each entry to the registry, and passes it to
 * LoadComponent, which sends each field to the loader for its type. Those loaders report problems
 * through the shared Values and add closures to apply_ instead of touching a component. Apply then
 * runs the closures in the order they were queued, so Bind has to come first.
 */
#include "engine/loader/components.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "engine/loader/actions.h"

namespace outpost::engine::loader {

void ComponentBinder::Bind(const std::vector<View>& lists, const View& top) {
  // Keyed by views of the registry's own type names, not of the JSON text. It spans all the lists,
  // so a component set up in two files is caught, and the problem names the first place.
  std::map<std::string_view, std::string> seen;  // type -> where it was set up
  bool readable = true;
  for (const View& components : lists) {
    if (!values_.ExpectObject(components)) {
      readable = false;
      continue;
    }
    values_.ForEachMember(components, [&](const std::string& type, const View& def) {
      ComponentEntry* entry = registry_.Find(type);
      if (entry == nullptr) {
        values_.Report(def.loc, "no component named " + type);
        return;
      }
      if (auto known = seen.find(entry->type); known != seen.end()) {
        values_.Report(def.loc, "component " + type + " is already set up in " + known->second);
        return;
      }
      // Noted before loading, so an entry with faulty contents is not reported as missing too.
      seen.emplace(entry->type, def.loc.file() + ": " + def.loc.ToString());
      LoadComponent(*entry, def);
    });
  }
  // A list that could not be read may have held any of the components, so calling them missing
  // would be a guess.
  if (!readable) return;
  auto components = values_.Member(top, "components");
  for (const auto& entry : registry_.entries()) {
    if (seen.count(entry->type) == 0) {
      values_.Report(components ? components->loc : top.loc,
                     "component " + std::string(entry->type) + " is missing from \"components\"");
    }
  }
}

void ComponentBinder::Apply() {
  for (auto& apply : apply_) apply();
}

void ComponentBinder::LoadComponent(ComponentEntry& entry, const View& v) {
  if (!values_.ExpectObject(v)) return;
  values_.CheckKeys(v, {"on", "fields"});
  const std::string type(entry.type);
  const HostInfo& host = entry.schema.host();
  Node* host_node = nullptr;
  if (auto on = values_.Member(v, "on")) {
    if (auto name = values_.ReadString(*on)) {
      host_node = FindObject(scene_, values_, *name, on->loc);
      // The clip check is skipped for a host that needs none, because CheckClips refuses an object
      // without an animator even when the list is empty.
      if (host_node != nullptr && !host.clips.empty()) {
        CheckClips(values_, *host_node, host.clips, on->loc, type);
      }
    }
  } else if (host.required) {
    values_.Report(v.loc, "component " + type + " needs \"on\": the object that carries it");
  }
  // Queued even when there is no host, so a component without "on" has its host set to null. The
  // closure holds a reference to the entry, which must live until Apply.
  apply_.push_back([&entry, host_node] { entry.host = host_node; });

  auto fields = values_.Member(v, "fields");
  // Stops before the check for unset fields, which would otherwise report every scene field on top
  // of this one problem.
  if (fields && !values_.ExpectObject(*fields)) return;
  std::set<std::string_view> given;
  if (fields) {
    values_.ForEachMember(*fields, [&](const std::string& name, const View& value) {
      const FieldInfo* info = entry.Field(name);
      if (info == nullptr) {
        values_.Report(value.loc, "component " + type + " has no field " + name);
      } else if (info->origin == Origin::kComponent) {
        values_.Report(value.loc, "field " + type + "." + name + " is set by the component");
      } else {
        // Counts as given even if LoadField refuses the value, so a bad value is not also reported
        // as not set.
        given.insert(info->name);
        LoadField(type, *info, value);
      }
    });
  }
  for (const FieldInfo& info : entry.schema.fields()) {
    if (info.origin == Origin::kScene && given.count(info.name) == 0) {
      values_.Report(fields ? fields->loc : v.loc,
                     "field " + type + "." + std::string(info.name) + " is not set");
    }
  }
}

void ComponentBinder::LoadField(const std::string& type, const FieldInfo& info, const View& v) {
  const std::string field = "field " + type + "." + std::string(info.name);
  switch (info.type) {
    case FieldType::kInt: {
      constexpr auto kLow = std::numeric_limits<std::int32_t>::min();
      constexpr auto kHigh = std::numeric_limits<std::int32_t>::max();
      // Non-negative integers are parsed as unsigned and must be compared that way:
      // 18446744073709551615 read as signed 64-bit would be -1 and seem to fit. A number written
      // with a fraction, even 3.0, is not an integer and is refused.
      const bool fits = v->is_number_unsigned() ? v->get<std::uint64_t>() <= kHigh
                        : v->is_number_integer()
                            ? v->get<std::int64_t>() >= kLow && v->get<std::int64_t>() <= kHigh
                            : false;
      if (!fits) {
        values_.Report(v.loc, field + " is a whole number from " + std::to_string(kLow) + " to " +
                                  std::to_string(kHigh) + ", got " + v->dump());
        return;
      }
      // Assign writes through an untyped address, so the value's type here must be exactly the
      // field's type.
      Assign(info, static_cast<std::int32_t>(v->get<std::int64_t>()));
      return;
    }
    case FieldType::kFloat:
      if (auto f = values_.ReadNumber(v)) Assign(info, *f);
      return;
    case FieldType::kBool:
      if (auto b = values_.ReadBool(v)) Assign(info, *b);
      return;
    case FieldType::kText:
      values_.Report(v.loc, field + " is set by the component");
      return;
    case FieldType::kObject:
    case FieldType::kLabel:
    case FieldType::kImage:
      LoadObjectField(field, info, v);
      return;
    case FieldType::kComponent:
      LoadComponentField(field, info, v);
      return;
  }
}

void ComponentBinder::LoadObjectField(const std::string& field, const FieldInfo& info,
                                      const View& v) {
  auto name = values_.ReadString(v);
  if (!name) return;
  Node* node = FindObject(scene_, values_, *name, v.loc);
  if (node == nullptr) return;
  auto lacks = [&](std::string_view part) {
    values_.Report(
        v.loc, "object " + *name + " has no " + std::string(part) + ", which " + field + " needs");
  };
  // Label and image fields point at that part of the object and return from here. An object field
  // goes on to the checks below.
  switch (info.type) {
    case FieldType::kLabel:
      if (node->label() == nullptr) return lacks("label");
      Assign<TextLabel*>(info, node->label());
      return;
    case FieldType::kImage:
      if (node->image() == nullptr) return lacks("image");
      Assign<UiImage*>(info, node->image());
      return;
    default:
      break;
  }
  // Collects every missing part before giving up, so the designer sees them all at once.
  bool ok = true;
  if (info.needs.button && node->button() == nullptr) {
    lacks("button");
    ok = false;
  }
  if (info.needs.image && node->image() == nullptr) {
    lacks("image");
    ok = false;
  }
  // Only for a field that names no clips. When it names some, CheckClips below reports the missing
  // animator itself, and testing here too would report it twice.
  if (info.needs.animation && info.clips.empty() && node->animator() == nullptr) {
    lacks("clips");
    ok = false;
  }
  if (!info.clips.empty() && !CheckClips(values_, *node, info.clips, v.loc, field)) ok = false;
  // The type is spelled out because the pointer is stored through a void address: deduced, it
  // would be a Node*, not the UiObject* the field holds.
  if (ok) Assign<UiObject*>(info, node);
}

void ComponentBinder::LoadComponentField(const std::string& field, const FieldInfo& info,
                                         const View& v) {
  auto name = values_.ReadString(v);
  if (!name) return;
  ComponentEntry* target = registry_.Find(*name);
  if (target == nullptr) {
    values_.Report(v.loc, "no component named " + *name);
    return;
  }
  // A trial assignment into scratch space: the field itself changes only when the whole scene is
  // sound.
  alignas(void*) std::byte scratch[sizeof(void*)];
  // The scratch space holds one pointer, so assign_component may write no more than that. Its
  // result tells whether the target has the type the field wants.
  if (info.assign_component == nullptr || !info.assign_component(scratch, *target->component)) {
    values_.Report(v.loc, field + " names a component of type " + std::string(info.component_type) +
                              ", and " + *name + " is not one");
    return;
  }
  // Repeats the tried assignment on the real field. `info` is captured by reference, so the schema
  // must outlive Apply.
  apply_.push_back(
      [&info, component = target->component] { info.assign_component(info.address, *component); });
}

}  // namespace outpost::engine::loader
