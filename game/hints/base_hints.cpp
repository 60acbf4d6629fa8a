#include "game/hints/base_hints.h"

#include <algorithm>
#include <string>

#include "game/shop/catalogue.h"
#include "game/shop/shop.h"

namespace outpost {

namespace {

using shop::kCatalogue;

consteval std::size_t IndexOf(std::string_view name) {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (kCatalogue[i].name == name) return i;
  }
  throw "no such item";
}

// The first upgrade of each stage of the shop's list, as the shop shows them.
constexpr std::array<std::size_t, kBaseStages> kStageFirsts = {
    IndexOf("SECURITY_GUARD"), IndexOf("DRONE"), IndexOf("FIGHTER_PLANE"), IndexOf("ROCKET")};

constexpr int StageOf(std::size_t item) {
  int stage = 0;
  for (std::size_t first : kStageFirsts) stage += item >= first ? 1 : 0;
  return stage;
}

const std::array<std::string, kBaseStages>& StageNames() {
  static const auto names = [] {
    std::array<std::string, kBaseStages> table;
    for (int s = 0; s < kBaseStages; ++s) table[s] = "BASE_STAGE_" + std::to_string(s + 1);
    return table;
  }();
  return names;
}

}  // namespace

int BaseStage(const Shop& shop) {
  int stage = 1;
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (shop::IsUpgrade(kCatalogue[i].kind) && shop.ITEMS[i].LVL > 0)
      stage = std::max(stage, StageOf(i));
  }
  return stage;
}

void BaseHints::Describe(Schema& s) {
  s.Ref(OUTPOST_FIELD(SHOP));
  for (int i = 0; i < kBaseStages; ++i) s.Object(StageNames()[i], STAGES[i]);
}

void BaseHints::Start() {
  shown_ = 0;  // the objects may be new
}

void BaseHints::Step() {
  const int stage = BaseStage(*SHOP);
  if (stage == shown_) return;
  for (int s = 0; s < kBaseStages; ++s) STAGES[s]->SetActive(s + 1 == stage);
  shown_ = stage;
}

}  // namespace outpost
