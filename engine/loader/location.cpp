#include "engine/loader/location.h"

#include <algorithm>

namespace outpost::engine::loader {

const Loc::Step* Loc::Steps::Add(Step step) {
  if (used_ == block_size_) {
    // Blocks grow, so that a file of few places takes little and a large one few blocks.
    block_size_ = block_size_ == 0 ? 16 : std::min<std::size_t>(block_size_ * 2, 1024);
    blocks_.push_back(std::make_unique<Step[]>(block_size_));
    used_ = 0;
  }
  Step& slot = blocks_.back()[used_++];
  slot = std::move(step);
  return &slot;
}

Loc::Loc(std::string file)
    : Loc(std::make_shared<Steps>(), Step{nullptr, Step::Kind::kFile, std::move(file), 0, {}}) {}

Loc Loc::Then(Step step) const {
  step.outer = last_;
  return Loc(steps_ ? steps_ : std::make_shared<Steps>(), std::move(step));
}

Loc Loc::Key(std::string_view key) const {
  return Then({nullptr, Step::Kind::kKey, std::string(key), 0, {}});
}

Loc Loc::Index(std::size_t i) const {
  return Then({nullptr, Step::Kind::kIndex, {}, i, {}});
}

Loc Loc::Into(std::string_view tmpl, const std::string& file) const {
  return Then({nullptr, Step::Kind::kInto, std::string(tmpl), 0, file});
}

const std::string& Loc::file() const {
  static const std::string kNone;
  const Step* step = last_;
  if (step == nullptr) return kNone;
  while (step->outer != nullptr) step = step->outer;
  return step->text;
}

std::string Loc::ToString() const {
  std::vector<const Step*> steps;
  for (const Step* step = last_; step != nullptr; step = step->outer) steps.push_back(step);
  if (steps.empty()) return {};
  const std::string& outermost = steps.back()->text;
  // The pointer in the file, then "(template T: pointer)" for each template gone into.
  std::string out;
  bool in_template = false;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    const Step& step = **it;
    switch (step.kind) {
      case Step::Kind::kFile:
        break;
      case Step::Kind::kKey:
        out += '/' + json::PointerToken(step.text);
        break;
      case Step::Kind::kIndex:
        out += '/' + std::to_string(step.index);
        break;
      case Step::Kind::kInto:
        if (in_template) out += ')';
        in_template = true;
        out += " (template " + step.text;
        if (step.file != outermost) out += " in " + step.file;
        out += ": /templates/" + json::PointerToken(step.text) + "/object";
        break;
    }
  }
  if (in_template) out += ')';
  return out;
}

}  // namespace outpost::engine::loader
