#include "game/hints/offer_hints.h"

#include <cmath>

#include "game/economy/amount_format.h"
#include "game/events/event.h"
#include "game/hints/fixed_amounts.h"
#include "game/shell/language.h"

namespace outpost {

namespace {

using events::kChain;
using events::kOffers;

// Built once and kept: the schema refers to the names by view.
const std::array<std::string, kOffers.size()>& TermsNames() {
  static const auto names = [] {
    std::array<std::string, kOffers.size()> table;
    for (std::size_t i = 0; i < kOffers.size(); ++i)
      table[i] = std::string(kOffers[i].name) + "_TERMS_TEXT";
    return table;
  }();
  return names;
}

const std::array<std::string, 2 * kChainEvents>& RunNames() {
  static const auto names = [] {
    std::array<std::string, 2 * kChainEvents> table;
    for (std::size_t e = 0; e < kChainEvents; ++e) {
      table[e] = "RUN_NAME_EN_" + std::to_string(e);
      table[kChainEvents + e] = "RUN_NAME_RU_" + std::to_string(e);
    }
    return table;
  }();
  return names;
}

struct Words {
  std::string_view cost, reward, none, minutes, seconds;
};
constexpr Words kWords[] = {
    {"Cost: ", "Reward: ", "none", "min", "s"},
    {"Стоимость: ", "Награда: ", "нет", "мин", "сек"},
};

// The styles of the live rate readouts, with a plus: what a result adds to them.
constexpr AmountStyle kCashPerSec[] = {
    {10000, "+", {" $/Sec", "K $/Sec", "M $/Sec", "B $/Sec"}},
    {10000, "+", {" $/Сек", "K $/Сек", "M $/Сек", "B $/Сек"}},
};
constexpr AmountStyle kRpPerSec[] = {
    {10000, "+", {" RP/Sec", "K RP/Sec", "M RP/Sec", "B RP/Sec"}},
    {10000, "+", {" RP/Сек", "K RP/Сек", "M RP/Сек", "B RP/Сек"}},
};
constexpr AmountStyle kRpLump{10000, "+", {" RP", "K RP", "M RP", "B RP"}};

// Between a number and its unit, so that a line never breaks inside an amount.
constexpr std::string_view kNoBreak = "\u00a0";

void AppendAmount(std::string& out, float amount, const AmountStyle& style, char separator) {
  const std::string text = hints::FixedAmount(amount, style, separator);
  for (const char c : text) {
    if (c == ' ') {
      out.append(kNoBreak);
    } else {
      out.push_back(c);
    }
  }
}

void AppendReward(std::string& out, const events::Reward& reward, int l, char separator) {
  const std::size_t start = out.size();
  const auto add = [&](float amount, const AmountStyle& style) {
    if (amount == 0) return;
    if (out.size() > start) out.append(", ");
    AppendAmount(out, amount, style, separator);
  };
  add(reward.cash_sec, kCashPerSec[l]);
  add(reward.rp_sec, kRpPerSec[l]);
  add(reward.rp, kRpLump);
  if (out.size() == start) out.append(kWords[l].none);
}

}  // namespace

int EventOfState(std::int32_t state) {
  if (state < 0) return kOffers.front().event;
  if (state > events::kLastState) state = events::kLastState;
  const std::size_t offer = static_cast<std::size_t>(state) / 2;
  return kOffers[std::min(offer, kOffers.size() - 1)].event;
}

RunLength NextRunLength(const Event& event) {
  double seconds = 0;
  if (event.TIMER_STOP == 0) {
    const TimerReset& reset = event.TIMER_EVENT_FAST == kFastTimerMode ? kFastTimer : kNormalTimer;
    seconds = reset.minutes * 60.0 + Event::kSecondsOnReset;
  } else {
    seconds = event.TIMER_MIN * 60.0 + static_cast<double>(event.TIMER_SEC);
  }
  // A timer pushed below zero ends at once; one out of all reason reads as a day at most.
  if (!(seconds > 0)) return {0, false};
  seconds = std::min(seconds, 24 * 3600.0);
  if (seconds < 60) return {static_cast<std::int32_t>(std::ceil(seconds)), false};
  return {static_cast<std::int32_t>(std::ceil(seconds / 60)), true};
}

void OfferHints::Describe(Schema& s) {
  s.Ref(OUTPOST_FIELD(EVENT));
  s.Ref(OUTPOST_FIELD(LANGUAGE));
  for (std::size_t i = 0; i < kOffers.size(); ++i) s.Label(TermsNames()[i], TERMS[i]);
  for (std::size_t e = 0; e < kChainEvents; ++e) s.Object(RunNames()[e], RUN_NAMES_EN[e]);
  for (std::size_t e = 0; e < kChainEvents; ++e)
    s.Object(RunNames()[kChainEvents + e], RUN_NAMES_RU[e]);
}

void OfferHints::Start() {
  // The objects may be new: show everything again.
  language_ = -1;
  length_ = {-1, true};
  run_event_ = -1;
  run_language_ = -1;
}

void OfferHints::Step() {
  const std::int32_t language = LANGUAGE->LANGUAGE;
  if (language != Language::kEnglish && language != Language::kRussian) return;
  const char separator = Device().DecimalSeparator();
  const RunLength length = NextRunLength(*EVENT);
  if (language != language_ || separator != separator_ || length != length_) {
    WriteTerms(language == Language::kRussian, separator, length);
    language_ = language;
    separator_ = separator;
    length_ = length;
  }
  const int event = EventOfState(EVENT->EVENT);
  if (event != run_event_ || language != run_language_) {
    for (std::size_t e = 0; e < kChainEvents; ++e) {
      const bool shown = static_cast<int>(e) == event;
      RUN_NAMES_EN[e]->SetActive(shown && language == Language::kEnglish);
      RUN_NAMES_RU[e]->SetActive(shown && language == Language::kRussian);
    }
    run_event_ = event;
    run_language_ = language;
  }
}

void OfferHints::WriteTerms(bool russian, char separator, RunLength length) {
  const int l = russian ? 1 : 0;
  const Words& words = kWords[l];
  for (std::size_t s = 0; s < kChain.size(); ++s) {
    const events::ChainState& state = kChain[s];
    if (state.offer == events::kNoOffer) continue;
    scratch_.clear();
    if (state.tap == events::OnTap::kLaunch) {
      scratch_.append(words.cost);
      AppendAmount(scratch_, state.cost.cash, hints::kCashAmount, separator);
      scratch_.append(", ");
      AppendAmount(scratch_, state.cost.rp, hints::kRpAmount, separator);
      scratch_.append("\n");
      scratch_.append(words.reward);
      // What the run pays: the result two states on.
      AppendReward(scratch_, kChain[s + 2].reward, l, separator);
      scratch_.append(" ·");
      scratch_.append(kNoBreak);
      scratch_.append(std::to_string(length.amount));
      scratch_.append(kNoBreak);
      scratch_.append(length.minutes ? words.minutes : words.seconds);
    } else {
      scratch_.append(words.reward);
      AppendReward(scratch_, state.reward, l, separator);
    }
    TERMS[static_cast<std::size_t>(state.offer)]->SetText(scratch_);
  }
}

}  // namespace outpost
