/*
 * Keeps two balances that grow through taps, a one-second income tick and bonuses, and turns them
 * into label text. Start loads the balances and rates, then sets four operations repeating by
 * name; from there the scheduler drives income, saving and offers, while the frame step refreshes
 * the readouts and works out what each bonus would pay. The payout methods add what the last frame
 * step computed, so they follow the current rates only as long as Offers keeps running. Saving
 * also stores the event timer, which lives in the Event component and is read back there.
 */
#include "game/economy/clicker.h"

#include "game/economy/amount_format.h"
#include "game/events/event.h"
#include "game/save/keys.h"
#include "game/shell/language.h"

namespace outpost {

namespace {

// One constant serves both the clip list given to the schema and the Play calls, so the two names
// cannot drift apart.
constexpr std::string_view kAdsPanelIn = "ADS_PANEL_LEFT";
constexpr std::string_view kAdsPanelClips[] = {kAdsPanelIn};

constexpr AmountStyle kBalance{10000, "", {"", "K", "M", "B"}};
// Index 0 holds the English units and index 1 the Russian ones, here and in the two tables below.
// Readouts picks by literal index, so the order must stay.
constexpr AmountStyle kPerClick[] = {
    {10000, "", {" $/Click", "K $/Click", "M $/Click", "B $/Click"}},
    {10000, "", {" $/Клик", "K $/Клик", "M $/Клик", "B $/Клик"}},
};
constexpr AmountStyle kCashPerSec[] = {
    {10000, "", {" $/Sec", "K $/Sec", "M $/Sec", "B $/Sec"}},
    {10000, "", {" $/Сек", "K $/Сек", "M $/Сек", "B $/Сек"}},
};
constexpr AmountStyle kRpPerSec[] = {
    {10000, "", {" RP/Sec", "K RP/Sec", "M RP/Sec", "B RP/Sec"}},
    {10000, "", {" RP/Сек", "K RP/Сек", "M RP/Сек", "B RP/Сек"}},
};
constexpr AmountStyle kBonusCash{10000, "+", {" $", "K $", "M $", "B $"}};
constexpr AmountStyle kAdBonusCash{1000, "+", {" $", "K $", "M $", "B $"}};
constexpr AmountStyle kAdBonusRp{1000, "+", {" RP", "K RP", "M RP", "B RP"}};

}  // namespace

void Clicker::Describe(Schema& s) {
  s.Float(OUTPOST_FIELD(CASH));
  s.Float(OUTPOST_FIELD(RP));
  s.Float(OUTPOST_FIELD(CASH_CLICK));
  s.Float(OUTPOST_FIELD(CASH_SEC));
  s.Float(OUTPOST_FIELD(RP_SEC));
  s.Text(OUTPOST_FIELD(CASH_STRING));
  s.Text(OUTPOST_FIELD(RP_STRING));
  s.Text(OUTPOST_FIELD(CASH_CLICK_STRING));
  s.Text(OUTPOST_FIELD(CASH_SEC_STRING));
  s.Text(OUTPOST_FIELD(RP_SEC_STRING));
  s.Label(OUTPOST_FIELD(CASH_TEXT));
  s.Label(OUTPOST_FIELD(RP_TEXT));
  s.Label(OUTPOST_FIELD(CASH_CLICK_TEXT));
  s.Label(OUTPOST_FIELD(CASH_SEC_TEXT));
  s.Label(OUTPOST_FIELD(RP_SEC_TEXT));
  s.Ref(OUTPOST_FIELD(EVENT));
  s.Object(OUTPOST_FIELD(BONUS_BUTTON_0));
  s.Object(OUTPOST_FIELD(BONUS_BUTTON_1));
  // Offers overwrites this amount and the two ad bonuses below in every frame step, so a value set
  // from elsewhere does not last.
  s.Float(OUTPOST_FIELD(BONUS_CASH), Origin::kComponent);
  s.Text(OUTPOST_FIELD(BONUS_CASH_STRING));
  s.Label(OUTPOST_FIELD(BONUS_CASH_TEXT));
  s.Object(OUTPOST_FIELD(ADS_PANEL), {.animation = true}, kAdsPanelClips);
  s.Object(OUTPOST_FIELD(ADS_1));
  s.Object(OUTPOST_FIELD(ADS_2));
  s.Int(OUTPOST_FIELD(ADS_NUMBER));
  s.Float(OUTPOST_FIELD(ADS_BONUS_CASH), Origin::kComponent);
  s.Text(OUTPOST_FIELD(ADS_BONUS_CASH_STRING));
  s.Label(OUTPOST_FIELD(ADS_BONUS_CASH_TEXT));
  s.Float(OUTPOST_FIELD(ADS_BONUS_RP), Origin::kComponent);
  s.Text(OUTPOST_FIELD(ADS_BONUS_RP_STRING));
  s.Label(OUTPOST_FIELD(ADS_BONUS_RP_TEXT));
  s.Object(OUTPOST_FIELD(BLACK_PANEL));
  s.Ref(OUTPOST_FIELD(LANGUAGE));

  // Start hands four of these names to the scheduler as plain strings, so a rename here has to be
  // made there too.
  s.Op<&Clicker::CLICK>("CLICK");
  s.Op<&Clicker::REVENUE_SEC>("REVENUE_SEC");
  s.Op<&Clicker::SAVE>("SAVE");
  s.Op<&Clicker::BONUS_BUTTON>("BONUS_BUTTON");
  s.Op<&Clicker::BONUS>("BONUS");
  s.Op<&Clicker::ADS_NUMBER_1>("ADS_NUMBER_1");
  s.Op<&Clicker::ADS_NUMBER_2>("ADS_NUMBER_2");
  s.Op<&Clicker::ADS_BONUS>("ADS_BONUS");
}

void Clicker::Start() {
  const SaveStore& store = Store();
  save::Restore(store, "CASH", CASH);
  save::Restore(store, "RP", RP);
  save::Restore(store, "CASH_CLICK", CASH_CLICK);
  save::Restore(store, "CASH_SEC", CASH_SEC);
  save::Restore(store, "RP_SEC", RP_SEC);

  // The first delay equals the period, so the ad offer comes after a full 240 s and the bonus
  // after 180 s. SAVE does not store the time already waited, so a restart begins both waits anew.
  Calls().CallRepeating(*this, "ADS_NUMBER_2", kAdOfferSeconds, kAdOfferSeconds);
  Calls().CallRepeating(*this, "BONUS_BUTTON", kBonusSeconds, kBonusSeconds);
  Calls().CallRepeating(*this, "REVENUE_SEC", 1, 1);
  Calls().CallRepeating(*this, "SAVE", 1, 1);
}

void Clicker::CLICK() {
  CASH = CASH + CASH_CLICK;
}

void Clicker::REVENUE_SEC() {
  // The rates are per second only because Start repeats this call every second: with CASH_SEC at
  // 25, sixty ticks add 1500.
  CASH = CASH + CASH_SEC;
  RP = RP + RP_SEC;
}

void Clicker::SAVE() {
  SaveStore& store = Store();
  save::Write(store, "CASH", CASH);
  save::Write(store, "RP", RP);
  save::Write(store, "CASH_CLICK", CASH_CLICK);
  save::Write(store, "CASH_SEC", CASH_SEC);
  save::Write(store, "RP_SEC", RP_SEC);
  // Event::Start restores these three, so a run interrupted by a restart goes on from the last
  // stored tick. EVENT is followed without a null test and must be set before the first tick.
  save::Write(store, "TIMER_EVENT", EVENT->TIMER_EVENT);
  save::Write(store, "TIMER_MIN", EVENT->TIMER_MIN);
  save::Write(store, "TIMER_SEC", EVENT->TIMER_SEC);
  store.Save();
}

void Clicker::BONUS_BUTTON() {
  BONUS_BUTTON_1->SetActive(false);
  BONUS_BUTTON_0->SetActive(true);
}

void Clicker::BONUS() {
  // Pays the amount Offers last worked out; with no cash income that is zero and the balance stays
  // as it was.
  CASH = CASH + BONUS_CASH;
}

void Clicker::ADS_NUMBER_1() {
  // Only the number changes here; the next call of Offers switches the two offer objects to match
  // it.
  ADS_NUMBER = kTimerOffer;
  ADS_PANEL->Animation()->Play(kAdsPanelIn);
}

void Clicker::ADS_NUMBER_2() {
  ADS_NUMBER = kBonusOffer;
  ADS_PANEL->Animation()->Play(kAdsPanelIn);
  BLACK_PANEL->SetActive(true);
}

void Clicker::ADS_BONUS() {
  CASH = CASH + ADS_BONUS_CASH;
  RP = RP + ADS_BONUS_RP;
}

void Clicker::Step() {
  Readouts();
  Offers();
}

// In a language other than the two tested, the three rate labels are left untouched, while the
// balances, whose style has no unit words, are still shown.
void Clicker::Readouts() {
  const char sep = Device().DecimalSeparator();
  shown_.cash.Show(CASH, *CASH_TEXT, CASH_STRING, kBalance, sep);
  shown_.rp.Show(RP, *RP_TEXT, RP_STRING, kBalance, sep);
  // The language is read afresh at every test, so a switch shows in the next frame.
  if (LANGUAGE->LANGUAGE == Language::kEnglish) {
    shown_.cash_click.Show(CASH_CLICK, *CASH_CLICK_TEXT, CASH_CLICK_STRING, kPerClick[0], sep);
  }
  if (LANGUAGE->LANGUAGE == Language::kRussian) {
    shown_.cash_click.Show(CASH_CLICK, *CASH_CLICK_TEXT, CASH_CLICK_STRING, kPerClick[1], sep);
  }
  if (LANGUAGE->LANGUAGE == Language::kEnglish) {
    shown_.cash_sec.Show(CASH_SEC, *CASH_SEC_TEXT, CASH_SEC_STRING, kCashPerSec[0], sep);
  }
  if (LANGUAGE->LANGUAGE == Language::kRussian) {
    shown_.cash_sec.Show(CASH_SEC, *CASH_SEC_TEXT, CASH_SEC_STRING, kCashPerSec[1], sep);
  }
  if (LANGUAGE->LANGUAGE == Language::kEnglish) {
    shown_.rp_sec.Show(RP_SEC, *RP_SEC_TEXT, RP_SEC_STRING, kRpPerSec[0], sep);
  }
  if (LANGUAGE->LANGUAGE == Language::kRussian) {
    shown_.rp_sec.Show(RP_SEC, *RP_SEC_TEXT, RP_SEC_STRING, kRpPerSec[1], sep);
  }
}

void Clicker::Offers() {
  const char sep = Device().DecimalSeparator();
  // Has to precede ADS_BONUS_CASH, which is built on it. With both rates at 25, the bonus is 25 *
  // 180 = 4500, the ad pays 4500 * 3 = 13500 in cash and 25 * 240 = 6000 in RP.
  BONUS_CASH = CASH_SEC * kBonusSeconds;
  shown_.bonus_cash.Show(BONUS_CASH, *BONUS_CASH_TEXT, BONUS_CASH_STRING, kBonusCash, sep);
  ADS_BONUS_RP = RP_SEC * kAdOfferSeconds;
  ADS_BONUS_CASH = BONUS_CASH * kAdCashBonuses;
  // While ADS_NUMBER is neither offer, as with its initial 0, both objects are left as they are.
  if (ADS_NUMBER == kTimerOffer) {
    ADS_1->SetActive(true);
    ADS_2->SetActive(false);
  }
  if (ADS_NUMBER == kBonusOffer) {
    ADS_1->SetActive(false);
    ADS_2->SetActive(true);
  }
  shown_.ads_bonus_cash.Show(ADS_BONUS_CASH, *ADS_BONUS_CASH_TEXT, ADS_BONUS_CASH_STRING,
                             kAdBonusCash, sep);
  shown_.ads_bonus_rp.Show(ADS_BONUS_RP, *ADS_BONUS_RP_TEXT, ADS_BONUS_RP_STRING, kAdBonusRp, sep);
}

}  // namespace outpost
