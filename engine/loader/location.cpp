#include "engine/loader/location.h"

namespace outpost::engine::loader {

Loc::Loc(std::string file)
    : last_(
          std::make_shared<const Step>(Step{nullptr, Step::Kind::kFile, std::move(file), 0, {}})) {}

Loc Loc::Key(std::string_view key) const {
  return Loc(std::make_shared<const Step>(Step{last_, Step::Kind::kKey, std::string(key), 0, {}}));
}

Loc Loc::Index(std::size_t i) const {
  return Loc(std::make_shared<const Step>(Step{last_, Step::Kind::kIndex, {}, i, {}}));
}

Loc Loc::Into(std::string_view tmpl, const std::string& file) const {
  return Loc(
      std::make_shared<const Step>(Step{last_, Step::Kind::kInto, std::string(tmpl), 0, file}));
}

const std::string& Loc::file() const {
  const Step* step = last_.get();
  while (step->outer != nullptr) step = step->outer.get();
  return step->text;
}

std::string Loc::ToString() const {
  std::vector<const Step*> steps;
  for (const Step* step = last_.get(); step != nullptr; step = step->outer.get()) {
    steps.push_back(step);
  }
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
