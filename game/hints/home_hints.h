// Our own layer over the home and trophy panels: the texts we added in both languages (shown by
// the chosen language, as the Language component does for its own pairs) and the trophy panel's
// "n / 7" count, read from the chain's state. It changes only objects of its own and writes no
// field of another component and no saved key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/component.h"

namespace outpost {

class Event;
class Language;

/// Our English labels; each has a Russian twin named with "_RU" in place of the last "_EN".
inline constexpr std::array<std::string_view, 3> kHintLabels = {
    "TROPHIES_TITLE_EN",
    "EVENT_LATER_TEXT_EN",
    "BASE_HEADING_DOT_EN",
};

/// The trophy panel's cards: the six events of the chain and the one no event leads to yet.
inline constexpr int kTrophyCards = 7;

/// How many events of the chain are over at this chain state: all of their results collected.
int EventsCompleted(std::int32_t chain_state);

class HomeHints final : public Component {
 public:
  static constexpr std::string_view kTypeName = "HomeHints";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Step() override;

  Event* EVENT = nullptr;
  Language* LANGUAGE = nullptr;
  TextLabel* TROPHY_COUNT_TEXT = nullptr;
  std::array<UiObject*, kHintLabels.size()> EN_LABELS{};
  std::array<UiObject*, kHintLabels.size()> RU_LABELS{};

 private:
  // What was last shown; nothing is redone while these hold.
  std::int32_t language_ = -1;
  int completed_ = -1;
  std::string scratch_;
};

}  // namespace outpost
