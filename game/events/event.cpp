/*
 * Walks the saved state number EVENT through kChain, one step at a time. A tap moves an even state
 * to the next odd one, by paying for a launch or collecting a result; the frame step moves an odd
 * state on once the timer is stopped, and schedules the offer of the state it reaches. TIMER_STOP
 * holds the chain during a run, and EVENT_BOOL keeps an offer from being scheduled twice. Trophies
 * and labels are derived from EVENT again in each frame, so a restored game needs no replay.
 * Balances and rates belong to Clicker, which this code changes directly.
 */
#include "game/events/event.h"

#include <iterator>
#include <span>

#include "game/economy/clicker.h"
#include "game/save/keys.h"
#include "game/shell/language.h"
#include "game/shop/shop.h"
#include "platform/number_text.h"

namespace outpost {

namespace {

using events::ChainState;
using events::kChain;
using events::kLastState;
using events::kOffers;
using events::OfferKind;

// The operations EVENT_PANEL_LEFT and EVENT_PANEL_RIGHT carry the same names as these clips, and
// each plays its namesake.
constexpr std::string_view kPanelIn = "EVENT_PANEL_LEFT";
constexpr std::string_view kPanelOut = "EVENT_PANEL_RIGHT";
constexpr std::string_view kPanelClips[] = {kPanelIn, kPanelOut};

// The offers' operation names, built once and kept: the schema and the scheduler hold views.
enum OfferOp { kShow, kClose, kOfferOpCount };
using OpNames = std::array<std::array<std::string, kOfferOpCount>, kOffers.size()>;

// The table is a local static, filled on the first call, so its strings stay in place until the
// program ends and views into them remain valid. Row 0 holds EVENT_0_1_TRUE and EVENT_0_1_FALSE.
const OpNames& OfferOpNames() {
  static const OpNames names = [] {
    OpNames table;
    for (std::size_t i = 0; i < kOffers.size(); ++i) {
      table[i][kShow] = std::string(kOffers[i].name) + "_TRUE";
      table[i][kClose] = std::string(kOffers[i].name) + "_FALSE";
    }
    return table;
  }();
  return names;
}

// The offer must be a real index into kOffers. kNoOffer would turn into a huge index in the cast,
// so callers pass only offers of launch and result states.
std::string_view OfferOpName(int offer, OfferOp op) {
  return OfferOpNames()[static_cast<std::size_t>(offer)][op];
}

// The trophy panel follows the chain: from the state `from` on (or, for the first rule, only
// while that state's run goes on) these objects are shown and hidden and this label is done.
struct TrophyRule {
  std::int32_t from;
  // When set, the rule needs EVENT to equal `from` and the timer to be running; otherwise it holds
  // from that state to the end of the chain.
  bool only_during_its_run = false;
  // Slots a rule does not fill are null member pointers, which ApplyTrophyRule skips; the same
  // goes for `hide` and `done`.
  std::array<UiObject * Event::*, 2> show{};
  std::array<UiObject * Event::*, 2> hide{};
  TextLabel* Event::*done = nullptr;
};

// Rules 1 and 2 pull TROPHY_0_1 and TROPHY_0_LOCKED in opposite directions. They never apply
// together, because the first holds only while EVENT is 1 and the second only from 2 on.
constexpr TrophyRule kTrophyRules[] = {
    {.from = 1,
     .only_during_its_run = true,
     .show = {&Event::TROPHY_0_LOCKED},
     .hide = {&Event::TROPHY_0_1}},
    {.from = 2,
     .show = {&Event::TROPHY_0_1, &Event::TROPHY_0_2},
     .hide = {&Event::TROPHY_0_LOCKED}},
    {.from = 3, .done = &Event::SCP_173_REVENUE_TEXT},
    {.from = 6, .show = {&Event::TROPHY_1_1}, .hide = {&Event::TROPHY_1_LOCKED_PANEL}},
    {.from = 8, .done = &Event::RAID_REVENUE_TEXT},
    {.from = 10, .show = {&Event::TROPHY_1_2}, .hide = {&Event::TROPHY_1_LOCKED}},
    {.from = 14, .show = {&Event::TROPHY_2_1}, .hide = {&Event::TROPHY_2_LOCKED_PANEL}},
    {.from = 16, .done = &Event::UFO_CRASH_REVENUE_TEXT},
    {.from = 18, .show = {&Event::TROPHY_2_2}, .hide = {&Event::TROPHY_2_LOCKED}},
    {.from = 20, .hide = {&Event::TROPHY_3_LOCKED_PANEL}},
    {.from = 22, .show = {&Event::TROPHY_3}, .hide = {&Event::TROPHY_3_LOCKED}},
    {.from = 24, .done = &Event::SCP_096_REVENUE_TEXT},
    {.from = 26, .show = {&Event::TROPHY_4_1}, .hide = {&Event::TROPHY_4_LOCKED_PANEL}},
    {.from = 30, .show = {&Event::TROPHY_4_2}},
    {.from = 31, .done = &Event::LANDING_ON_MARS_REVENUE_TEXT},
    {.from = 34, .show = {&Event::TROPHY_5_1}, .hide = {&Event::TROPHY_5_LOCKED_PANEL}},
    {.from = 38, .show = {&Event::TROPHY_5_2}},
    {.from = 39, .done = &Event::DINO_PLANET_REVENUE_TEXT},
};

// The frame step walks the states once, in order, and applies each rule at its state.
consteval bool TrophyRulesInStateOrder() {
  // Starting from 0 also rejects a negative state. Several rules may share one state, since only a
  // step backwards fails.
  std::int32_t previous = 0;
  for (const TrophyRule& rule : kTrophyRules) {
    if (rule.from < previous || rule.from > kLastState) return false;
    previous = rule.from;
  }
  return true;
}
// A rule out of order would stall the single forward index in Step, and it and the rules after it
// would not be applied.
static_assert(TrophyRulesInStateOrder());

struct RevenueText {
  TextLabel* Event::*label;
  std::string_view english;
  std::string_view russian;
};

// The first six amounts repeat by hand the rates that kChain pays, such as 25 $/Sec for EVENT_0_2,
// so a change to a reward has to be made in both places. The last entry has no matching rate in
// the chain.
constexpr RevenueText kRevenueTexts[] = {
    {&Event::SCP_173_REVENUE_TEXT, "+25 $/Sec", "+25 $/Сек"},
    {&Event::RAID_REVENUE_TEXT, "+50 $/Sec", "+50 $/Сек"},
    {&Event::UFO_CRASH_REVENUE_TEXT, "+25 RP/Sec", "+25 RP/Сек"},
    {&Event::SCP_096_REVENUE_TEXT, "+100 $/Sec\n+100 RP/Sec", "+100 $/Сек\n+100 RP/Сек"},
    {&Event::LANDING_ON_MARS_REVENUE_TEXT, "+200 RP/Sec", "+200 RP/Сек"},
    {&Event::DINO_PLANET_REVENUE_TEXT, "+600 $/Sec\n+600 RP/Sec", "+600 $/Сек\n+600 RP/Сек"},
    {&Event::SCP_666_REVENUE_TEXT, "+2000 RP/Sec", "+2000 RP/Сек"},
};

}  // namespace

void Event::Describe(Schema& s) {
  s.Ref(OUTPOST_FIELD(CLICKER));
  s.Ref(OUTPOST_FIELD(SHOP));
  s.Object(OUTPOST_FIELD(EVENT_PANEL), {.animation = true}, kPanelClips);
  DescribeOffers(s, 0);
  s.Object(OUTPOST_FIELD(TROPHY_0_1));
  s.Object(OUTPOST_FIELD(TROPHY_0_2));
  s.Object(OUTPOST_FIELD(TROPHY_0_LOCKED));
  s.Label(OUTPOST_FIELD(SCP_173_REVENUE_TEXT));
  DescribeOffers(s, 1);
  s.Object(OUTPOST_FIELD(TROPHY_1_1));
  s.Object(OUTPOST_FIELD(TROPHY_1_2));
  s.Object(OUTPOST_FIELD(TROPHY_1_LOCKED));
  s.Object(OUTPOST_FIELD(TROPHY_1_LOCKED_PANEL));
  s.Label(OUTPOST_FIELD(RAID_REVENUE_TEXT));
  DescribeOffers(s, 2);
  s.Object(OUTPOST_FIELD(TROPHY_2_1));
  s.Object(OUTPOST_FIELD(TROPHY_2_2));
  s.Object(OUTPOST_FIELD(TROPHY_2_LOCKED));
  s.Object(OUTPOST_FIELD(TROPHY_2_LOCKED_PANEL));
  s.Label(OUTPOST_FIELD(UFO_CRASH_REVENUE_TEXT));
  DescribeOffers(s, 3);
  s.Object(OUTPOST_FIELD(TROPHY_3));
  s.Object(OUTPOST_FIELD(TROPHY_3_LOCKED));
  s.Object(OUTPOST_FIELD(TROPHY_3_LOCKED_PANEL));
  s.Label(OUTPOST_FIELD(SCP_096_REVENUE_TEXT));
  DescribeOffers(s, 4);
  s.Object(OUTPOST_FIELD(TROPHY_4_1));
  s.Object(OUTPOST_FIELD(TROPHY_4_2));
  s.Object(OUTPOST_FIELD(TROPHY_4_LOCKED));
  s.Object(OUTPOST_FIELD(TROPHY_4_LOCKED_PANEL));
  s.Label(OUTPOST_FIELD(LANDING_ON_MARS_REVENUE_TEXT));
  DescribeOffers(s, 5);
  s.Object(OUTPOST_FIELD(TROPHY_5_1));
  s.Object(OUTPOST_FIELD(TROPHY_5_2));
  s.Object(OUTPOST_FIELD(TROPHY_5_LOCKED));
  s.Object(OUTPOST_FIELD(TROPHY_5_LOCKED_PANEL));
  s.Label(OUTPOST_FIELD(DINO_PLANET_REVENUE_TEXT));
  s.Label(OUTPOST_FIELD(SCP_666_REVENUE_TEXT));
  s.Object(OUTPOST_FIELD(OK_BUTTON_1));
  s.Object(OUTPOST_FIELD(OK_BUTTON_2));
  s.Object(OUTPOST_FIELD(EVENT_BUTTON_1));
  s.Object(OUTPOST_FIELD(EVENT_BUTTON_2));
  s.Object(OUTPOST_FIELD(PROGRESSBAR_PANEL));
  s.Image(OUTPOST_FIELD(PROGRESSBAR));
  s.Label(OUTPOST_FIELD(TIMER_EVENT_TEXT));
  s.Text(OUTPOST_FIELD(TIMER_STRING));
  s.Int(OUTPOST_FIELD(TIMER_EVENT_FAST));
  s.Float(OUTPOST_FIELD(TIMER_EVENT));
  s.Int(OUTPOST_FIELD(TIMER_MIN));
  s.Float(OUTPOST_FIELD(TIMER_SEC));
  s.Int(OUTPOST_FIELD(TIMER_STOP));
  s.Bool(OUTPOST_FIELD(EVENT_BOOL), Origin::kComponent);
  s.Int(OUTPOST_FIELD(EVENT));
  s.Object(OUTPOST_FIELD(ADS_BUTTON_0));
  s.Object(OUTPOST_FIELD(ADS_BUTTON_1));
  s.Ref(OUTPOST_FIELD(LANGUAGE));

  s.Op<&Event::EVENT_OK>("EVENT_OK");
  s.Op<&Event::EVENT_PANEL_LEFT>("EVENT_PANEL_LEFT");
  s.Op<&Event::EVENT_PANEL_RIGHT>("EVENT_PANEL_RIGHT");
  // All the offers share two methods; the index bound to each name tells them which offer is
  // meant.
  for (int i = 0; i < static_cast<int>(kOffers.size()); ++i) {
    s.Op<&Event::ShowOffer>(OfferOpName(i, kShow), i);
  }
  for (int i = 0; i < static_cast<int>(kOffers.size()); ++i) {
    s.Op<&Event::CloseOffer>(OfferOpName(i, kClose), i);
  }
}

// Each object is bound to its place in kOffers, not to its place within the event, so event 1
// fills OFFERS[2] to OFFERS[5]. ShowOffer and CloseOffer rely on that index.
void Event::DescribeOffers(Schema& s, int event) {
  for (std::size_t i = 0; i < kOffers.size(); ++i) {
    if (kOffers[i].event == event) s.Object(kOffers[i].name, OFFERS[i]);
  }
}

void Event::Start() {
  const SaveStore& store = Store();
  const int first = events::OfferIndex("EVENT_0_1");
  // This file first writes the EVENT key when the first offer is launched, so a game closed before
  // that schedules the first offer again. The chain itself never re-shows it, as state 0 has no
  // frame action.
  if (EVENT == 0 && !store.HasKey("EVENT")) {
    Calls().CallOnce(*this, OfferOpName(first, kShow), events::kFirstOfferDelay);
  }
  if (store.HasKey("EVENT")) OFFERS[first]->SetActive(false);
  save::Restore(store, "TIMER_EVENT_FAST", TIMER_EVENT_FAST);
  save::Restore(store, "TIMER_EVENT", TIMER_EVENT);
  save::Restore(store, "TIMER_MIN", TIMER_MIN);
  save::Restore(store, "TIMER_SEC", TIMER_SEC);
  save::Restore(store, "TIMER_STOP", TIMER_STOP);
  // Restored last, after the key tests above; the test for a new game looks at the value EVENT had
  // before loading.
  save::Restore(store, "EVENT", EVENT);
}

// Only even states answer a tap, each by moving to the odd state above it; a state outside the
// chain (a damaged save) answers nothing.
void Event::EVENT_OK() {
  if (EVENT < 0 || EVENT > kLastState) return;
  const ChainState& state = kChain[static_cast<std::size_t>(EVENT)];
  switch (state.tap) {
    case events::OnTap::kLaunch:
      Launch(state);
      break;
    case events::OnTap::kCollect:
      Collect(state);
      break;
    case events::OnTap::kNothing:
      break;
  }
}

// The new state, the running timer and the paid cost go to the store in one save: a kill can
// then leave neither a run that was never paid for nor one that never ran.
void Event::Launch(const ChainState& state) {
  Clicker& clicker = *CLICKER;
  // Written as the condition to launch, so that a NaN balance launches nothing.
  if (!(clicker.CASH >= state.cost.cash && clicker.RP >= state.cost.rp)) return;
  // A flag left set would stop ChainRule from moving the run state on when the timer ends.
  EVENT_BOOL = false;
  // The state is odd from here on, so further taps during the run do nothing. State 0, for
  // example, asks for 5000 cash and 200 RP; a player holding exactly that launches, goes to state
  // 1 and is left with zero of both.
  EVENT = EVENT + 1;
  clicker.CASH = clicker.CASH - state.cost.cash;
  clicker.RP = clicker.RP - state.cost.rp;
  EVENT_PANEL->Animation()->Play(kPanelOut);
  // Launching only releases the timer. Minutes, seconds and bar clock are not set here; after an
  // earlier run they are the values EndOfRun loaded.
  TIMER_STOP = 0;
  SaveStore& store = Store();
  save::Write(store, "EVENT", EVENT);
  save::Write(store, "TIMER_STOP", TIMER_STOP);
  save::Write(store, "CASH", clicker.CASH);
  save::Write(store, "RP", clicker.RP);
  store.Save();
  // The offer object is hidden a second after the panel starts its closing clip, not at the same
  // moment.
  Calls().CallOnce(*this, OfferOpName(state.offer, kClose), 1);
}

// The reward is stored with the step that paid it, so a kill cannot keep one without the other.
void Event::Collect(const ChainState& state) {
  Clicker& clicker = *CLICKER;
  SaveStore& store = Store();
  EVENT_BOOL = false;
  EVENT = EVENT + 1;
  save::Write(store, "EVENT", EVENT);
  // Zero parts are skipped, so state 10, whose reward is empty, stores only the step. State 22
  // raises both rates by 100, and Clicker's income tick pays them from then on.
  const events::Reward& reward = state.reward;
  if (reward.cash_sec != 0) {
    clicker.CASH_SEC = clicker.CASH_SEC + reward.cash_sec;
    save::Write(store, "CASH_SEC", clicker.CASH_SEC);
  }
  if (reward.rp_sec != 0) {
    clicker.RP_SEC = clicker.RP_SEC + reward.rp_sec;
    save::Write(store, "RP_SEC", clicker.RP_SEC);
  }
  if (reward.rp != 0) {
    clicker.RP = clicker.RP + reward.rp;
    save::Write(store, "RP", clicker.RP);
  }
  store.Save();
  EVENT_PANEL->Animation()->Play(kPanelOut);
  Calls().CallOnce(*this, OfferOpName(state.offer, kClose), 1);
}

void Event::EVENT_PANEL_LEFT() {
  EVENT_PANEL->Animation()->Play(kPanelIn);
}

void Event::EVENT_PANEL_RIGHT() {
  EVENT_PANEL->Animation()->Play(kPanelOut);
  EVENT_BUTTON_2->SetActive(true);
}

// Shows an offer and slides the panel in without touching EVENT or the timer. A launch offer gets
// OK_BUTTON_1 and EVENT_BUTTON_1, a result offer gets OK_BUTTON_2 instead; the very first offer
// leaves the buttons alone and swaps the first trophy for its lock.
void Event::ShowOffer(int offer) {
  const auto index = static_cast<std::size_t>(offer);
  OFFERS[index]->SetActive(true);
  const OfferKind kind = kOffers[index].kind;
  if (kind == OfferKind::kFirstLaunch) {
    TROPHY_0_1->SetActive(false);
    TROPHY_0_LOCKED->SetActive(true);
  } else {
    const bool launch = kind == OfferKind::kLaunch;
    EVENT_BUTTON_1->SetActive(launch);
    OK_BUTTON_1->SetActive(launch);
    OK_BUTTON_2->SetActive(!launch);
  }
  EVENT_PANEL->Animation()->Play(kPanelIn);
}

void Event::CloseOffer(int offer) {
  OFFERS[static_cast<std::size_t>(offer)]->SetActive(false);
}

// The order matters: the clock moves first, then a finished run is closed, and only then are the
// chain and the trophies brought up to date, so they react to the end of a run in the same frame.
void Event::Step() {
  Countdown();
  // The bar is the remaining clock over a full one: 900 of 1800 fills half in normal mode, 30 of
  // 60 in fast mode.
  if (TIMER_EVENT_FAST == 0) PROGRESSBAR->SetFill(TIMER_EVENT / kNormalTimer.bar_clock);
  if (TIMER_EVENT_FAST == kFastTimerMode) PROGRESSBAR->SetFill(TIMER_EVENT / kFastTimer.bar_clock);
  // Tested before the minute roll, so the frame in which the minutes fall below zero still
  // shows them, and the run ends on the next.
  if (TIMER_MIN < 0) EndOfRun();
  // The minutes decide when a run ends; TIMER_EVENT only feeds the bar. From 29:59 the minutes 29
  // down to 0 make 30 laps of 59 s, about 1770 s. The seconds restart at 59 whatever the
  // overshoot, and exactly 0 does not roll yet.
  if (TIMER_SEC < 0) {
    TIMER_MIN = TIMER_MIN - 1;
    TIMER_SEC = kSecondsOnReset;
  }
  ShowTimer();
  RevenueTexts();
  std::size_t rule = 0;
  // ChainRule may raise EVENT to s + 1, which the loop visits next, so the new state's trophies
  // appear in the same frame. When a run ends in state 1, EVENT becomes 2 at s = 1 and the rule
  // for 2 applies at once.
  for (std::int32_t s = 0; s <= kLastState; ++s) {
    for (; rule < std::size(kTrophyRules) && kTrophyRules[rule].from == s; ++rule) {
      ApplyTrophyRule(rule);
    }
    ChainRule(s);
  }
}

// Both clocks lose the same frame time. The objects are set in each running frame rather than at
// launch, so a run resumed after a restart gets the right buttons and bar as well.
void Event::Countdown() {
  if (TIMER_STOP != 0) return;
  TIMER_SEC = TIMER_SEC - FrameTime();
  TIMER_EVENT = TIMER_EVENT - FrameTime();
  PROGRESSBAR_PANEL->SetActive(true);
  EVENT_BUTTON_2->SetActive(false);
  ADS_BUTTON_0->SetActive(true);
  ADS_BUTTON_1->SetActive(false);
}

// Also stores the reset timer: left to the next save tick, a kill in between would bring back
// the old, run-out timer, and the next run would end at once.
void Event::EndOfRun() {
  TIMER_SEC = kSecondsOnReset;
  // Stopping the timer is what lets ChainRule leave the run state later in this frame. If the game
  // is killed before that step is stored, the next start finds the same odd state with a stopped
  // timer and moves on then.
  TIMER_STOP = 1;
  if (TIMER_EVENT_FAST == 0) {
    TIMER_MIN = kNormalTimer.minutes;
    TIMER_EVENT = kNormalTimer.bar_clock;
  } else if (TIMER_EVENT_FAST == kFastTimerMode) {
    TIMER_MIN = kFastTimer.minutes;
    TIMER_EVENT = kFastTimer.bar_clock;
  }
  PROGRESSBAR_PANEL->SetActive(false);
  EVENT_BOOL = false;
  SaveStore& store = Store();
  save::Write(store, "TIMER_STOP", TIMER_STOP);
  save::Write(store, "TIMER_MIN", TIMER_MIN);
  save::Write(store, "TIMER_SEC", TIMER_SEC);
  save::Write(store, "TIMER_EVENT", TIMER_EVENT);
  store.Save();
  ADS_BUTTON_0->SetActive(false);
  ADS_BUTTON_1->SetActive(true);
}

void Event::ShowTimer() {
  // The minutes take at most 11 characters with their sign and the colon one more, so the 16 extra
  // places always leave kMaxRounded for the seconds. The text is not null-terminated; n carries
  // its length.
  std::array<char, 16 + numtext::kMaxRounded> text;
  std::size_t n = numtext::WriteInt(TIMER_MIN, text);
  text[n++] = ':';
  n += numtext::WriteRounded(TIMER_SEC, 0, '.', std::span(text).subspan(n));
  TIMER_STRING.assign(text.data(), n);
  TIMER_EVENT_TEXT->SetText(TIMER_STRING);
}

void Event::RevenueTexts() {
  // Read afresh at each test, so a switch shows on the next frame.
  if (LANGUAGE->LANGUAGE == Language::kEnglish) {
    for (const RevenueText& text : kRevenueTexts) (this->*text.label)->SetText(text.english);
  }
  if (LANGUAGE->LANGUAGE == Language::kRussian) {
    for (const RevenueText& text : kRevenueTexts) (this->*text.label)->SetText(text.russian);
  }
}

// Rules only switch things in one direction and are applied again in each frame. With EVENT at 10,
// those from 2, 3, 6, 8 and 10 all apply, which rebuilds the whole panel for a loaded game.
void Event::ApplyTrophyRule(std::size_t index) {
  const TrophyRule& rule = kTrophyRules[index];
  const bool applies =
      rule.only_during_its_run ? EVENT == rule.from && TIMER_STOP == 0 : EVENT >= rule.from;
  if (!applies) return;
  for (UiObject* Event::*object : rule.show) {
    if (object != nullptr) (this->*object)->SetActive(true);
  }
  for (UiObject* Event::*object : rule.hide) {
    if (object != nullptr) (this->*object)->SetActive(false);
  }
  if (rule.done != nullptr) (this->*rule.done)->SetColor(kDoneColor);
}

void Event::ChainRule(std::int32_t s) {
  const ChainState& state = kChain[static_cast<std::size_t>(s)];
  // Acts only for the current state, with the timer stopped and no offer scheduled for it yet.
  if (EVENT != s || TIMER_STOP != 1 || EVENT_BOOL) return;
  switch (state.frame) {
    case events::OnFrame::kAdvance:
      // State 23 stays put until the station's LOCKED is 1. Nothing has been changed at this
      // point, so the test is simply repeated in the next frame.
      if (state.needs_mars_station && SHOP->ITEMS[Shop::kMarsStation].LOCKED != 1) return;
      // Marks the next state's offer as scheduled. Otherwise the loop in Step would reach that
      // state in this same frame and schedule its offer a second time through kReShow.
      EVENT_BOOL = true;
      EVENT = s + 1;
      save::Write(Store(), "EVENT", EVENT);
      Store().Save();
      // A state that advances is odd and not the last, so s + 1 exists and has an offer: from
      // state 1 it is offer 1, shown after 5 s.
      ScheduleShow(kChain[static_cast<std::size_t>(s + 1)].offer, state.delay);
      break;
    // Serves a game that starts in an even state, since kAdvance arrives there with the flag
    // already set. The state's own delay applies: state 4 shows its offer after 60 s, state 6
    // after 5 s.
    case events::OnFrame::kReShow:
      EVENT_BOOL = true;
      ScheduleShow(state.offer, state.delay);
      break;
    case events::OnFrame::kNothing:
      break;
  }
}

// The pending call exists only in the scheduler and is not written to the store; after a restart,
// kReShow schedules it again from the saved state.
void Event::ScheduleShow(int offer, float delay) {
  Calls().CallOnce(*this, OfferOpName(offer, kShow), delay);
}

}  // namespace outpost
