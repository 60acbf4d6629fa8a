#include "engine/store/staged_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/programming_error.h"

namespace outpost::engine {

namespace {

void Put(StoreContent& content, std::string_view key, const StoredValue& value) {
  // Saves set the same keys over and over; only a new key costs a string.
  if (auto it = content.find(key); it != content.end()) {
    it->second = value;
  } else {
    content.emplace(std::string(key), value);
  }
}

// By their bits, so that a -0 or another NaN written over the stored one still reaches the file.
bool Same(const StoredValue& a, const StoredValue& b) {
  std::uint32_t fa = 0, fb = 0;
  std::memcpy(&fa, &a.f, sizeof fa);
  std::memcpy(&fb, &b.f, sizeof fb);
  return a.type == b.type && a.i == b.i && fa == fb;
}

}  // namespace

const StoredValue* StagedStore::Live(std::string_view key) const {
  if (auto it = staged_.set.find(key); it != staged_.set.end()) return &it->second;
  if (staged_.wipe) return nullptr;
  auto it = committed_.find(key);
  return it == committed_.end() ? nullptr : &it->second;
}

bool StagedStore::HasKey(std::string_view key) const {
  return Live(key) != nullptr;
}

std::int32_t StagedStore::GetInt(std::string_view key) const {
  const StoredValue* v = Live(key);
  return v != nullptr && v->type == StoredValue::Type::kInt ? v->i : 0;
}

float StagedStore::GetFloat(std::string_view key) const {
  const StoredValue* v = Live(key);
  return v != nullptr && v->type == StoredValue::Type::kFloat ? v->f : 0.0f;
}

void StagedStore::RequireKeys(std::span<const SaveKey> keys, bool strict, StoreLog log) {
  required_.assign(keys.begin(), keys.end());
  std::sort(required_.begin(), required_.end(),
            [](const SaveKey& a, const SaveKey& b) { return a.name < b.name; });
  strict_ = strict;
  log_ = std::move(log);
}

void StagedStore::ReleaseKeys() {
  required_.clear();
  log_ = {};
}

bool StagedStore::Allowed(std::string_view key, SaveType type) {
  if (required_.empty()) return true;
  auto it = std::lower_bound(required_.begin(), required_.end(), key,
                             [](const SaveKey& k, std::string_view name) { return k.name < name; });
  const bool known = it != required_.end() && it->name == key;
  if (known && it->type == type) return true;
  auto name = [](SaveType t) { return t == SaveType::kInt ? "an int" : "a float"; };
  std::string message = known ? "save key " + std::string(key) + " written as " + name(type) +
                                    ", but it is " + name(it->type)
                              : "no save key " + std::string(key);
  if (strict_) throw ProgrammingError(message);
  if (logged_.insert(message).second && log_) log_(message);
  return false;
}

void StagedStore::Stage(std::string_view key, const StoredValue& value) {
  if (auto it = staged_.set.find(key); it != staged_.set.end()) {
    it->second = value;
    return;
  }
  if (spare_.empty()) {
    staged_.set.emplace(std::string(key), value);
    return;
  }
  // A key staged at an earlier save: its node and its string's buffer are used again.
  StoreContent::node_type node = std::move(spare_.back());
  spare_.pop_back();
  node.key().assign(key);
  node.mapped() = value;
  staged_.set.insert(std::move(node));
}

void StagedStore::Spare(StoreContent::node_type node) {
  if (spare_.size() < kSpareNodes) spare_.push_back(std::move(node));
}

void StagedStore::Recycle(StoreContent& content) {
  while (!content.empty()) Spare(content.extract(content.begin()));
}

void StagedStore::SetInt(std::string_view key, std::int32_t value) {
  if (!Allowed(key, SaveType::kInt)) return;
  Stage(key, StoredValue{.type = StoredValue::Type::kInt, .i = value});
}

void StagedStore::SetFloat(std::string_view key, float value) {
  if (!Allowed(key, SaveType::kFloat)) return;
  Stage(key, StoredValue{.type = StoredValue::Type::kFloat, .f = value});
}

void StagedStore::DeleteAll() {
  staged_.wipe = true;
  Recycle(staged_.set);
}

void StagedStore::DropUnchanged() {
  for (auto it = staged_.set.begin(); it != staged_.set.end();) {
    const auto committed = committed_.find(it->first);
    if (committed == committed_.end() || !Same(committed->second, it->second)) {
      ++it;
      continue;
    }
    Spare(staged_.set.extract(it++));
  }
}

void StagedStore::Save() {
  if (staged_.empty()) return;
  // The save tick sets the rates and the timer's minutes every second, and they rarely change.
  if (!staged_.wipe) DropUnchanged();
  if (staged_.empty() && StillHolds()) return;
  if (auto error = Commit(staged_)) {
    // A save runs every few seconds; one message per outage is enough for the player.
    if (!failing_) Report("The game could not be saved and will keep trying: " + *error);
    failing_ = true;
    return;
  }
  failing_ = false;
  if (staged_.wipe) {
    committed_.swap(staged_.set);
  } else {
    for (auto& [key, value] : staged_.set) Put(committed_, key, value);
  }
  // The staged nodes are kept for the next save, so a save tick allocates nothing.
  Recycle(staged_.set);
  staged_.wipe = false;
}

MemoryStore::MemoryStore(StoreContent committed, StoreReport report)
    : StagedStore(std::move(report)) {
  mutable_committed() = std::move(committed);
}

std::optional<std::string> MemoryStore::Commit(const StagedChanges&) {
  if (fail_writes_) return "the memory store refuses writes";
  return std::nullopt;
}

}  // namespace outpost::engine
