// The components of a game, each with its field and operation table, found by name.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/component.h"

namespace outpost::engine {

class Node;

struct ComponentEntry {
  Component* component = nullptr;
  std::string_view type;
  Schema schema;
  Node* host = nullptr;  // the object that carries the component, if the scene names one

  const FieldInfo* Field(std::string_view name) const;
  const OperationInfo* Operation(std::string_view name) const;

  std::unordered_map<std::string_view, std::size_t> field_index;
  std::unordered_map<std::string_view, std::size_t> operation_index;
};

/// Owns nothing but the tables; the components belong to whoever made them.
class Registry {
 public:
  /// Describes `component` once; type names must be unique.
  ComponentEntry& Add(Component& component);
  ComponentEntry* Find(std::string_view type);
  const ComponentEntry* Find(std::string_view type) const;
  ComponentEntry* Find(const Component& component);
  /// In the order they were added: the fixed order of start-ups and frame steps.
  const std::vector<std::unique_ptr<ComponentEntry>>& entries() const { return entries_; }

 private:
  std::vector<std::unique_ptr<ComponentEntry>> entries_;
};

}  // namespace outpost::engine
