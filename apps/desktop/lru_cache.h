// A bounded cache that forgets what was used longest ago: rendered texts, shapes, art and font
// sizes are made once and kept while they are in use.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace outpost::desktop {

template <class Value>
class LruCache {
 public:
  /// `drop` releases a value that is forgotten or left when the cache goes.
  LruCache(std::size_t capacity, std::function<void(Value&)> drop)
      : capacity_(capacity), drop_(std::move(drop)) {}
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;
  ~LruCache() { Clear(); }

  /// Null when absent; a hit becomes the most recent.
  Value* Find(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->second;
  }

  Value& Insert(const std::string& key, Value value) {
    if (Value* old = Find(key)) {
      drop_(*old);
      *old = std::move(value);
      return *old;
    }
    if (order_.size() >= capacity_) DropOldest();
    order_.emplace_front(key, std::move(value));
    index_.emplace(order_.front().first, order_.begin());
    return order_.front().second;
  }

  /// The value used longest ago; null when empty.
  Value* Oldest() { return order_.empty() ? nullptr : &order_.back().second; }
  /// Forgets the value used longest ago.
  void DropOldest() {
    if (order_.empty()) return;
    drop_(order_.back().second);
    index_.erase(order_.back().first);
    order_.pop_back();
  }

  void Clear() {
    for (auto& entry : order_) drop_(entry.second);
    order_.clear();
    index_.clear();
  }

  std::size_t size() const { return order_.size(); }

 private:
  using Entry = std::pair<std::string, Value>;
  std::size_t capacity_;
  std::function<void(Value&)> drop_;
  std::list<Entry> order_;
  std::unordered_map<std::string, typename std::list<Entry>::iterator> index_;
};

}  // namespace outpost::desktop
