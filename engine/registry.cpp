/*
 * Builds each component's field and operation tables once, when it is added, and answers lookups
 * from them afterwards. Components are found by a linear scan, their fields and operations through
 * hash maps from name to position in the schema.
 */
#include "engine/registry.h"

#include <stdexcept>
#include <string>

namespace outpost::engine {

const FieldInfo* ComponentEntry::Field(std::string_view name) const {
  auto it = field_index.find(name);
  return it == field_index.end() ? nullptr : &schema.fields()[it->second];
}

const OperationInfo* ComponentEntry::Operation(std::string_view name) const {
  auto it = operation_index.find(name);
  return it == operation_index.end() ? nullptr : &schema.operations()[it->second];
}

// The returned reference stays valid as more components are added, since each entry has its own
// heap allocation.
ComponentEntry& Registry::Add(Component& component) {
  if (Find(component.TypeName()) != nullptr) {
    throw std::logic_error("component added twice: " + std::string(component.TypeName()));
  }
  auto entry = std::make_unique<ComponentEntry>();
  entry->component = &component;
  // Only a view is kept, so the name's characters must outlive the entry.
  entry->type = component.TypeName();
  component.Describe(entry->schema);
  const auto& fields = entry->schema.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // emplace refuses a name already present, so a second "speed" throws instead of hiding the
    // first.
    if (!entry->field_index.emplace(fields[i].name, i).second) {
      throw std::logic_error("field declared twice: " + std::string(fields[i].name));
    }
  }
  const auto& ops = entry->schema.operations();
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (!entry->operation_index.emplace(ops[i].name, i).second) {
      throw std::logic_error("operation declared twice: " + std::string(ops[i].name));
    }
  }
  // Stored only after every check, so a throw above leaves the registry unchanged.
  entries_.push_back(std::move(entry));
  return *entries_.back();
}

ComponentEntry* Registry::Find(std::string_view type) {
  for (auto& e : entries_) {
    if (e->type == type) return e.get();
  }
  return nullptr;
}

const ComponentEntry* Registry::Find(std::string_view type) const {
  for (const auto& e : entries_) {
    if (e->type == type) return e.get();
  }
  return nullptr;
}

// Matches by address, not type name.
ComponentEntry* Registry::Find(const Component& component) {
  for (auto& e : entries_) {
    if (e->component == &component) return e.get();
  }
  return nullptr;
}

}  // namespace outpost::engine
