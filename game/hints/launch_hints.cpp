#include "game/hints/launch_hints.h"

#include <cmath>
#include <cstring>

#include "game/economy/clicker.h"
#include "game/events/chain.h"
#include "game/events/event.h"
#include "game/hints/fixed_amounts.h"
#include "game/shell/language.h"

namespace outpost {

namespace {

bool Same(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The part of a price a balance does not cover, by the launch's own condition.
float Missing(float price, float balance) {
  if (balance >= price) return 0;
  return balance == balance ? price - balance : price;
}

struct Words {
  std::string_view before, join, after;
};
constexpr Words kWords[] = {
    {"", " and ", " needed"},
    {"Нужно ещё ", " и ", ""},
};

}  // namespace

Shortfall LaunchShortfall(std::int32_t state, float cash, float rp) {
  if (state < 0 || state > events::kLastState) return {};
  const events::ChainState& chain = events::kChain[static_cast<std::size_t>(state)];
  if (chain.tap != events::OnTap::kLaunch) return {};
  return {Missing(chain.cost.cash, cash), Missing(chain.cost.rp, rp)};
}

void LaunchHints::Describe(Schema& s) {
  s.Ref(OUTPOST_FIELD(CLICKER));
  s.Ref(OUTPOST_FIELD(EVENT));
  s.Ref(OUTPOST_FIELD(LANGUAGE));
  s.Object(OUTPOST_FIELD(LAUNCH_SHORT_COVER));
  s.Label(OUTPOST_FIELD(LAUNCH_SHORT_TEXT));
}

void LaunchHints::Start() {
  valid_ = false;  // the objects may be new
}

void LaunchHints::Step() {
  const Shortfall shortfall = LaunchShortfall(EVENT->EVENT, CLICKER->CASH, CLICKER->RP);
  const bool shown = shortfall.Any();
  if (!valid_ || shown != shown_) {
    LAUNCH_SHORT_COVER->SetActive(shown);
    shown_ = shown;
  }
  const std::int32_t language = LANGUAGE->LANGUAGE;
  const char separator = Device().DecimalSeparator();
  const bool unchanged = valid_ && Same(shortfall.cash, shortfall_.cash) &&
                         Same(shortfall.rp, shortfall_.rp) && language == language_ &&
                         separator == separator_;
  valid_ = true;
  if (!shown || unchanged) return;
  shortfall_ = shortfall;
  language_ = language;
  separator_ = separator;
  const Words& words = kWords[language == Language::kRussian ? 1 : 0];
  scratch_.assign(words.before);
  if (shortfall.cash != 0)
    scratch_ += hints::FixedAmount(shortfall.cash, hints::kCashAmount, separator);
  if (shortfall.cash != 0 && shortfall.rp != 0) scratch_.append(words.join);
  if (shortfall.rp != 0)
    scratch_ += hints::FixedAmount(std::ceil(shortfall.rp), hints::kRpAmount, separator);
  scratch_.append(words.after);
  LAUNCH_SHORT_TEXT->SetText(scratch_);
}

}  // namespace outpost
