#include "engine/render/text_widths.h"

#include <algorithm>
#include <functional>

namespace outpost::engine::render {

TextWidths::TextWidths(std::size_t capacity)
    : entries_(std::max<std::size_t>(1, (capacity + kWays - 1) / kWays) * kWays) {
  // Room for a readout's text from the start, so that a new one costs no allocation.
  for (Entry& e : entries_) e.text.reserve(kTextRoom);
}

std::uint64_t TextWidths::Hash(std::string_view text, int px, bool bold) {
  const std::uint64_t size = static_cast<std::uint64_t>(px) * 2 + (bold ? 1 : 0);
  return std::hash<std::string_view>{}(text) ^ (size * 0x9E3779B97F4A7C15ull);
}

const float* TextWidths::Find(std::string_view text, int px, bool bold) {
  const std::uint64_t hash = Hash(text, px, bold);
  Entry* set = Set(hash);
  for (std::size_t i = 0; i < kWays; ++i) {
    Entry& e = set[i];
    if (e.used != 0 && e.hash == hash && e.px == px && e.bold == bold && e.text == text) {
      e.used = ++clock_;
      return &e.width;
    }
  }
  return nullptr;
}

void TextWidths::Remember(std::string_view text, int px, bool bold, float width) {
  const std::uint64_t hash = Hash(text, px, bold);
  Entry* set = Set(hash);
  Entry* slot = &set[0];
  for (std::size_t i = 0; i < kWays; ++i) {
    Entry& e = set[i];
    if (e.used != 0 && e.hash == hash && e.px == px && e.bold == bold && e.text == text) {
      slot = &e;
      break;
    }
    if (e.used < slot->used) slot = &e;
  }
  slot->hash = hash;
  slot->used = ++clock_;
  slot->text.assign(text);
  slot->px = px;
  slot->bold = bold;
  slot->width = width;
}

}  // namespace outpost::engine::render
