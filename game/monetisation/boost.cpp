/*
 * Applies the two boosts and saves their results at once. Both write straight into the fields of
 * the economy and the event, then stage the changed keys and save once. Step keeps the manager's
 * count on screen and locks the fast timer's button while that mode is on.
 */
#include "game/monetisation/boost.h"

#include <limits>

#include "game/economy/clicker.h"
#include "game/events/event.h"
#include "game/save/keys.h"
#include "platform/number_text.h"

namespace outpost {

void Boost::Describe(Schema& s) {
  s.Ref(OUTPOST_FIELD(CLICKER));
  s.Ref(OUTPOST_FIELD(EVENT));
  s.Label(OUTPOST_FIELD(FINANCIAL_MANAGER_LVL_TEXT));
  s.Text(OUTPOST_FIELD(FINANCIAL_MANAGER_LVL_STRING));
  // Every game starts with the manager never run; only the store says otherwise.
  s.Int(OUTPOST_FIELD(FINANCIAL_MANAGER_LVL), Origin::kComponent);
  s.Object(OUTPOST_FIELD(FAST_TIMER_PANEL), {.button = true});
  s.Object(OUTPOST_FIELD(FAST_TIMER_INDICATOR), {.image = true});

  s.Op<&Boost::FINANCIAL_MANAGER>("FINANCIAL_MANAGER");
  s.Op<&Boost::FAST_TIMER>("FAST_TIMER");
}

void Boost::Start() {
  save::Restore(Store(), "FINANCIAL_MANAGER_LVL", FINANCIAL_MANAGER_LVL);
}

void Boost::FINANCIAL_MANAGER() {
  CLICKER->CASH = CLICKER->CASH + CLICKER->CASH;
  CLICKER->RP = CLICKER->RP + CLICKER->RP;
  // The count stops at the top instead of wrapping to a negative number.
  if (FINANCIAL_MANAGER_LVL < std::numeric_limits<std::int32_t>::max()) {
    FINANCIAL_MANAGER_LVL = FINANCIAL_MANAGER_LVL + 1;
  }
  // The balances and the count are staged before the single Save, so the store gets the doubled
  // amounts together with the run that doubled them.
  SaveStore& store = Store();
  save::Write(store, "CASH", CLICKER->CASH);
  save::Write(store, "RP", CLICKER->RP);
  save::Write(store, "FINANCIAL_MANAGER_LVL", FINANCIAL_MANAGER_LVL);
  store.Save();
}

void Boost::FAST_TIMER() {
  EVENT->TIMER_MIN = kFastTimer.minutes;
  EVENT->TIMER_EVENT = kFastTimer.bar_clock;
  EVENT->TIMER_EVENT_FAST = kFastTimerMode;
  SaveStore& store = Store();
  save::Write(store, "TIMER_MIN", EVENT->TIMER_MIN);
  save::Write(store, "TIMER_EVENT", EVENT->TIMER_EVENT);
  save::Write(store, "TIMER_EVENT_FAST", EVENT->TIMER_EVENT_FAST);
  store.Save();
}

void Boost::Step() {
  char digits[16];
  // 16 characters are enough for any 32-bit integer: the longest, -2147483648, takes 11.
  FINANCIAL_MANAGER_LVL_STRING.assign(digits, numtext::WriteInt(FINANCIAL_MANAGER_LVL, digits));
  FINANCIAL_MANAGER_LVL_TEXT->SetText(FINANCIAL_MANAGER_LVL_STRING);
  // Checked at every step rather than in FAST_TIMER, so the button locks whichever way the mode
  // was set. Nothing here unlocks it again.
  if (EVENT->TIMER_EVENT_FAST == kFastTimerMode) {
    FAST_TIMER_PANEL->Button()->SetInteractable(false);
    FAST_TIMER_INDICATOR->Image()->SetColor(kDoneColor);
  }
}

}  // namespace outpost
