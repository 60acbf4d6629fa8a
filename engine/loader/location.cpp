#include "engine/loader/location.h"

namespace outpost::engine::loader {

Loc Loc::Key(std::string_view key) const {
  Loc out = *this;
  out.frames_.back().pointer += '/' + json::PointerToken(key);
  return out;
}

Loc Loc::Index(std::size_t i) const {
  Loc out = *this;
  out.frames_.back().pointer += '/' + std::to_string(i);
  return out;
}

Loc Loc::Into(std::string_view tmpl, const std::string& file) const {
  Loc out = *this;
  out.frames_.push_back(
      {std::string(tmpl), "/templates/" + json::PointerToken(tmpl) + "/object", file});
  return out;
}

std::string Loc::ToString() const {
  std::string out = frames_.front().pointer;
  for (std::size_t i = 1; i < frames_.size(); ++i) {
    out += " (template " + frames_[i].tmpl;
    if (frames_[i].file != frames_.front().file) out += " in " + frames_[i].file;
    out += ": " + frames_[i].pointer + ")";
  }
  return out;
}

}  // namespace outpost::engine::loader
