#include "game/hints/home_hints.h"

#include "game/events/chain.h"
#include "game/events/event.h"
#include "game/shell/language.h"

namespace outpost {

namespace {

const std::array<std::string, kHintLabels.size()>& RussianHintLabels() {
  static const auto names = [] {
    std::array<std::string, kHintLabels.size()> twins;
    for (std::size_t i = 0; i < kHintLabels.size(); ++i) {
      twins[i] = std::string(kHintLabels[i]);
      twins[i].replace(twins[i].rfind("_EN"), 3, "_RU");
    }
    return twins;
  }();
  return names;
}

// The state just past each event's last result, from the chain itself.
constexpr std::array<std::int32_t, 6> EventEnds() {
  std::array<std::int32_t, 6> ends{};
  for (std::size_t s = 0; s < events::kChain.size(); ++s) {
    const events::ChainState& state = events::kChain[s];
    if (state.tap != events::OnTap::kCollect) continue;
    const int event = events::kOffers[static_cast<std::size_t>(state.offer)].event;
    ends[static_cast<std::size_t>(event)] = static_cast<std::int32_t>(s) + 1;
  }
  return ends;
}
constexpr std::array<std::int32_t, 6> kEventEnds = EventEnds();

}  // namespace

int EventsCompleted(std::int32_t chain_state) {
  int done = 0;
  for (std::int32_t end : kEventEnds) done += chain_state >= end ? 1 : 0;
  return done;
}

void HomeHints::Describe(Schema& s) {
  s.Ref(OUTPOST_FIELD(EVENT));
  s.Ref(OUTPOST_FIELD(LANGUAGE));
  s.Label(OUTPOST_FIELD(TROPHY_COUNT_TEXT));
  for (std::size_t i = 0; i < kHintLabels.size(); ++i) s.Object(kHintLabels[i], EN_LABELS[i]);
  const auto& russian = RussianHintLabels();
  for (std::size_t i = 0; i < russian.size(); ++i) s.Object(russian[i], RU_LABELS[i]);
}

void HomeHints::Step() {
  const std::int32_t language = LANGUAGE->LANGUAGE;
  if (language != language_ && (language == Language::kEnglish || language == Language::kRussian)) {
    const bool english = language == Language::kEnglish;
    for (UiObject* label : EN_LABELS) label->SetActive(english);
    for (UiObject* label : RU_LABELS) label->SetActive(!english);
    language_ = language;
  }
  const int completed = EventsCompleted(EVENT->EVENT);
  if (completed != completed_) {
    scratch_ = std::to_string(completed);
    scratch_ += " / ";
    scratch_ += std::to_string(kTrophyCards);
    TROPHY_COUNT_TEXT->SetText(scratch_);
    completed_ = completed;
  }
}

}  // namespace outpost
