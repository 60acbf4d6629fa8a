#include "apps/sim/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "game/events/chain.h"

namespace outpost::sim {

namespace {

constexpr double kThinkEvery = 0.5;      // a person looks around about twice a second
constexpr double kNavigationWait = 0.4;  // a little over the panels' lock
static_assert(kNavigationWait > Anim::kLockSeconds);
constexpr double kReportEvery = 600;  // balances and rates every ten minutes
constexpr double kFirstHour = 3600;
constexpr int kMostBuysPerVisit = 12;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The bonus is ready every kBonusEvery and pays as long a cash income; offer 2 comes every
// kOfferEvery and its video pays kAdCashBonuses bonuses and as long a research income.
constexpr double kBonusEvery = Clicker::kBonusSeconds;
constexpr double kOfferEvery = Clicker::kAdOfferSeconds;
constexpr double kAdCashBonuses = Clicker::kAdCashBonuses;
// How many bonuses and videos ahead the player counts on, one by one, before averaging.
constexpr int kLumpsAhead = 32;

constexpr std::size_t kMarsStation = Shop::kMarsStation;
// The landing on Mars is the first launch that needs the station.
constexpr int kMarsLaunch = events::kMarsStationWait + 1;

std::string Amount(double v) {
  char buf[32];
  if (std::fabs(v) >= 1e9) {
    std::snprintf(buf, sizeof buf, "%.2fB", v / 1e9);
  } else if (std::fabs(v) >= 1e6) {
    std::snprintf(buf, sizeof buf, "%.2fM", v / 1e6);
  } else if (std::fabs(v) >= 1e4) {
    std::snprintf(buf, sizeof buf, "%.1fK", v / 1e3);
  } else {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  }
  return buf;
}

// Seconds until `have` reaches `need` at `rate`.
double Reach(double need, double have, double rate) {
  if (need <= have) return 0;
  return rate > 0 ? (need - have) / rate : kInfinity;
}

// The first multiple of `period` after `t`: bonuses and videos come on the clock of start-up.
double NextMultiple(double t, double period) {
  return (std::floor(t / period + 1e-9) + 1) * period;
}

}  // namespace

Autoplay::Autoplay(app::Session& session, AutoplayOptions options, std::ostream& out)
    : session_(session), options_(std::move(options)), out_(out) {
  for (engine::Node* node : session_.scene().named()) {
    const engine::Button* button = node->button();
    if (button == nullptr) continue;
    for (const engine::Action& action : button->actions) {
      std::string key;
      if (action.kind == engine::Action::Kind::kOperation) {
        key = std::string(action.component->TypeName()) + "." + std::string(action.operation->name);
      } else if (action.kind == engine::Action::Kind::kHide) {
        key = "hide " + action.node->name();
      } else if (action.kind == engine::Action::Kind::kShow) {
        key = "show " + action.node->name();
      } else {
        continue;
      }
      buttons_[key].push_back(node);
    }
  }
  const Shop& shop = session_.components().shop;
  for (std::size_t i = 0; i < shop::kCatalogue.size(); ++i) {
    item_buttons_[i] = ButtonFor("Shop." + std::string(shop::kCatalogue[i].name));
    last_levels_[i] = shop.ITEMS[i].LVL;
    last_locks_[i] = shop.ITEMS[i].LOCKED;
  }
  last_state_ = session_.components().event.EVENT;
  out_ << "autoplay: " << options_.hours << " h at " << options_.taps_per_second
       << " taps a second\n";
}

engine::Node* Autoplay::ButtonFor(std::string_view operation) const {
  auto it = buttons_.find(operation);
  if (it == buttons_.end()) return nullptr;
  for (engine::Node* node : it->second) {
    if (node->Visible() && node->button()->interactable()) return node;
  }
  return it->second.front();
}

bool Autoplay::Visible(std::string_view object) const {
  const engine::Node* node = session_.scene().Find(object);
  return node != nullptr && node->Visible();
}

bool Autoplay::TapIfVisible(engine::Node* button) {
  return button != nullptr && session_.engine().Tap(*button);
}

Autoplay::Purse Autoplay::Now() const {
  const Clicker& clicker = session_.components().clicker;
  return {clicker.CASH, clicker.RP, clicker.CASH_SEC, clicker.RP_SEC, clicker.CASH_CLICK};
}

Autoplay::Rates Autoplay::SecondWorth() const {
  const double videos = videos_pay_ ? 1 : 0;
  return {1 + 1 + videos * kAdCashBonuses * kBonusEvery / kOfferEvery, 1 + videos};
}

Autoplay::Rates Autoplay::Average(const Purse& purse) const {
  const Rates worth = SecondWorth();
  return {purse.cash_sec * worth.cash + purse.cash_click * options_.taps_per_second,
          purse.rp_sec * worth.rp};
}

// Counts the bonuses and the videos in at their times, as a player does who knows that the next
// video pays for it: saving "for a few seconds more" often changes nothing.
double Autoplay::Until(Purse& purse, double from, double cash, double rp) const {
  const double cash_rate = purse.cash_sec + purse.cash_click * options_.taps_per_second;
  auto advance = [&](double seconds) {
    purse.cash += cash_rate * seconds;
    purse.rp += purse.rp_sec * seconds;
  };
  double t = from;
  for (int lump = 0; lump < kLumpsAhead; ++lump) {
    const double bonus = NextMultiple(t, kBonusEvery);
    const double video = videos_pay_ ? NextMultiple(t, kOfferEvery) : kInfinity;
    const double next = std::min(bonus, video);
    const double reach =
        std::max(Reach(cash, purse.cash, cash_rate), Reach(rp, purse.rp, purse.rp_sec));
    if (t + reach <= next) {
      advance(reach);
      return t + reach;
    }
    advance(next - t);
    t = next;
    if (bonus == next) purse.cash += purse.cash_sec * kBonusEvery;
    if (video == next) {
      purse.cash += purse.cash_sec * kAdCashBonuses * kBonusEvery;
      purse.rp += purse.rp_sec * kOfferEvery;
    }
  }
  const Rates average = Average(purse);
  const double reach =
      std::max(Reach(cash, purse.cash, average.cash), Reach(rp, purse.rp, average.rp));
  if (!std::isfinite(reach)) return kInfinity;
  purse.cash += average.cash * reach;
  purse.rp += average.rp * reach;
  return t + reach;
}

std::optional<Autoplay::Goal> Autoplay::ChainNeed() const {
  const Event& event = session_.components().event;
  const int state = event.EVENT;
  const int phase = state % 4;
  const int launch = phase == 0 ? state : state - phase + 4;
  if (state >= events::kLastState || launch >= events::kLastState) return std::nullopt;
  const events::Cost& cost = events::kChain[static_cast<std::size_t>(launch)].cost;
  Goal need{cost.cash, cost.rp, 0};
  if (phase == 1) {
    // Each shown minute lasts kSecondsOnReset; the result offer and the next launch offer follow.
    need.in = event.TIMER_MIN * static_cast<double>(Event::kSecondsOnReset) + event.TIMER_SEC +
              events::kResultOfferDelay + events::kLaunchOfferDelay;
  } else if (phase != 0) {
    need.in = events::kLaunchOfferDelay;
  }
  if (launch >= kMarsLaunch && state < kMarsLaunch &&
      session_.components().shop.ITEMS[kMarsStation].LOCKED == 0) {
    need.rp += shop::kCatalogue[kMarsStation].unlock_rp;
    need.mars_unlock = true;
    if (state == kMarsLaunch - 1) need.in = 0;  // the chain stands still until it is bought
  }
  return need;
}

// Whether buying `choice` first (saving for it if need be) makes `goal`, which would be reached
// at `reached`, wait longer: a person saving up for something still buys what pays for itself
// sooner.
bool Autoplay::PutsOff(const Choice& choice, const Goal& goal, double reached) const {
  const double now = session_.engine().time();
  Purse purse = Now();
  const double bought = Until(purse, now, choice.cash, choice.rp);
  if (!std::isfinite(bought)) return true;
  const shop::Gains& gains = shop::kCatalogue[static_cast<std::size_t>(choice.item)].gains;
  purse.cash -= choice.cash;
  purse.rp -= choice.rp;
  purse.cash_sec += gains.cash_sec;
  purse.rp_sec += gains.rp_sec;
  purse.cash_click += gains.cash_click;
  double goal_rp = goal.rp;
  if (goal.mars_unlock && static_cast<std::size_t>(choice.item) == kMarsStation) {
    goal_rp -= shop::kCatalogue[kMarsStation].unlock_rp;  // paying it is progress
  }
  return std::max(now + goal.in, Until(purse, bought, goal.cash, goal_rp)) > reached + 1;
}

double Autoplay::Reached(const Goal& goal) const {
  const double now = session_.engine().time();
  Purse purse = Now();
  return std::max(now + goal.in, Until(purse, now, goal.cash, goal.rp));
}

std::optional<Autoplay::Choice> Autoplay::BestBuy() const {
  const Shop& shop = session_.components().shop;
  const double now = session_.engine().time();
  const Rates worth = SecondWorth();
  const Rates rates = Average(Now());
  // Both currencies are counted in seconds of their own income.
  const double cash_rate = std::max(rates.cash, 1.0), rp_rate = std::max(rates.rp, 1.0);

  // The chain waits for the Mars station: its unlock comes first once it can be paid.
  const Choice mars_unlock{.item = static_cast<int>(kMarsStation),
                           .rp = shop::kCatalogue[kMarsStation].unlock_rp};
  if (session_.components().event.EVENT == kMarsLaunch - 1 &&
      shop.ITEMS[kMarsStation].LOCKED == 0 && Affordable(mars_unlock)) {
    return mars_unlock;
  }

  const std::optional<Goal> need = ChainNeed();
  const double need_reached = need ? Reached(*need) : 0;
  std::array<Choice, shop::kCatalogue.size()> choices;
  std::size_t count = 0;
  for (std::size_t i = 0; i < shop::kCatalogue.size(); ++i) {
    const shop::CatalogueItem& item = shop::kCatalogue[i];
    const ShopItem& state = shop.ITEMS[i];
    Choice c;
    c.item = static_cast<int>(i);
    switch (item.kind) {
      case shop::ItemKind::kOpenUpgrade:
      case shop::ItemKind::kLockedUpgrade:
        if (state.LVL >= ShopItem::kMaxLevel) continue;
        c.cash = state.COST;
        if (item.kind == shop::ItemKind::kLockedUpgrade && state.LOCKED == 0) c.rp = item.unlock_rp;
        break;
      case shop::ItemKind::kResearch:
        if (state.LOCKED != 0) continue;
        c.cash = item.cash_price;
        c.rp = item.rp_price;
        break;
      case shop::ItemKind::kTwoStepResearch:
        if (state.LOCKED >= 2) continue;
        c.cash = item.cash_price;
        c.rp = item.rp_price + (state.LOCKED == 0 ? item.unlock_rp : 0);
        break;
    }
    const double growth =
        (item.gains.cash_sec * worth.cash + item.gains.cash_click * options_.taps_per_second) /
            cash_rate +
        item.gains.rp_sec * worth.rp / rp_rate;
    if (!(growth > 0)) continue;
    Purse purse = Now();
    const double wait = Until(purse, now, c.cash, c.rp) - now;
    c.score = wait + (c.cash / cash_rate + c.rp / rp_rate) / growth;
    if (!std::isfinite(c.score) || (need && PutsOff(c, *need, need_reached))) continue;
    choices[count++] = c;
  }
  if (count == 0) return std::nullopt;
  const auto by_score = [](const Choice& a, const Choice& b) { return a.score < b.score; };
  std::sort(choices.begin(), choices.begin() + static_cast<std::ptrdiff_t>(count), by_score);
  // Saving up for the best, buy what can be bought now without putting it off.
  const Choice& best = choices[0];
  const Goal saving{best.cash, best.rp};
  const double saving_reached = Reached(saving);
  for (std::size_t i = 0; i < count; ++i) {
    if (Affordable(choices[i]) && (i == 0 || !PutsOff(choices[i], saving, saving_reached))) {
      return choices[i];
    }
  }
  return best;
}

bool Autoplay::Affordable(const Choice& choice) const {
  const Clicker& clicker = session_.components().clicker;
  return clicker.CASH >= choice.cash && clicker.RP >= choice.rp;
}

void Autoplay::BeforeFrame() {
  engine::Engine& engine = session_.engine();
  if (engine.paused()) return;
  const double now = engine.time();
  const double taps = options_.taps_per_second * engine.FrameTime();

  // Taps only on the home panel; a walk to the shop costs the taps it takes.
  if (step_ == Step::kHome && session_.components().anim.HOME_PANEL_BOOL) {
    tap_credit_ = std::min(tap_credit_ + taps, taps + 1);
    engine::Node* tap = ButtonFor("Clicker.CLICK");
    while (tap_credit_ >= 1 && TapIfVisible(tap)) tap_credit_ -= 1;
  } else {
    tap_credit_ = 0;
  }

  if (now - last_think_ < kThinkEvery) return;
  last_think_ = now;

  // Event offers: collect every result, launch whatever can be paid for, but only once the
  // offer is up (OK answers the chain's state, whatever the panel still shows).
  const Event& event = session_.components().event;
  const events::ChainState& chain_state = events::kChain[static_cast<std::size_t>(event.EVENT)];
  const auto ok_buttons = buttons_.find("Event.EVENT_OK");
  if (ok_buttons != buttons_.end() && chain_state.offer != events::kNoOffer &&
      Visible(events::kOffers[static_cast<std::size_t>(chain_state.offer)].name)) {
    for (engine::Node* ok : ok_buttons->second) {
      if (ok->Visible()) engine.Tap(*ok);
    }
  }

  // The periodic bonus.
  if (Visible("BONUS_BUTTON_0")) {
    TapIfVisible(session_.scene().Find("BONUS_BUTTON_0"));
    if (TapIfVisible(ButtonFor("Clicker.BONUS"))) ++bonuses_;
  }

  // The ad offers: watch the video that pays, then put the panel away.
  const int offer = session_.components().clicker.ADS_NUMBER;
  if (offer == Clicker::kBonusOffer && Visible("ADS_2")) {
    TapIfVisible(ButtonFor("ADS.SHOW_REWARDED"));
    videos_pay_ = engine.paused();
    if (engine.paused()) {
      ++videos_;
      return;
    }
  }
  if (Visible("BLACK_PANEL") && offer != Clicker::kBonusOffer)
    TapIfVisible(ButtonFor("hide BLACK_PANEL"));
  if (options_.timer_videos && event.TIMER_STOP == 0 && event.TIMER_MIN >= ADS::kTimerCutMinutes &&
      !Visible("BLACK_PANEL")) {
    TapIfVisible(ButtonFor("Clicker.ADS_NUMBER_1"));
    TapIfVisible(ButtonFor("ADS.SHOW_REWARDED"));
    if (engine.paused()) {
      ++videos_;
      return;
    }
  }

  // The shop, through its panel, as a person would walk there and back.
  switch (step_) {
    case Step::kHome: {
      auto best = BestBuy();
      if (best && Affordable(*best) && TapIfVisible(ButtonFor("Anim.SHOP_PANEL_TRUE"))) {
        step_ = Step::kToShop;
        step_since_ = now;
      }
      break;
    }
    case Step::kToShop:
      if (now - step_since_ >= kNavigationWait) step_ = Step::kShopping;
      break;
    case Step::kShopping: {
      for (int i = 0; i < kMostBuysPerVisit; ++i) {
        auto best = BestBuy();
        if (!best || !Affordable(*best)) break;
        engine::Node* button = item_buttons_[static_cast<std::size_t>(best->item)];
        // The shop shows one of its two lists at a time: its tab brings up the other.
        if (button != nullptr && !button->Visible()) {
          const bool upgrade =
              shop::IsUpgrade(shop::kCatalogue[static_cast<std::size_t>(best->item)].kind);
          TapIfVisible(ButtonFor(upgrade ? "show UPGRADES_LIST" : "show RESEARCH_LIST"));
        }
        if (!TapIfVisible(button)) break;
      }
      if (TapIfVisible(ButtonFor("Anim.HOME_PANEL_TRUE"))) {
        step_ = Step::kToHome;
        step_since_ = now;
      }
      break;
    }
    case Step::kToHome:
      if (now - step_since_ >= kNavigationWait) step_ = Step::kHome;
      break;
  }
}

void Autoplay::NotePurchase(double now) {
  ++purchases_;
  if (last_purchase_ < kFirstHour && now - last_purchase_ > longest_gap_) {
    longest_gap_ = now - last_purchase_;
    longest_gap_end_ = now;
  }
  last_purchase_ = now;
}

void Autoplay::AfterFrame() {
  const double now = session_.engine().time();
  for (int state = session_.components().event.EVENT; last_state_ < state;) {
    ++last_state_;
    chain_.emplace(last_state_, now);
    static constexpr const char* kPhase[] = {"launch offer", "run", "result offer", "waiting"};
    Record("event", "state " + std::to_string(last_state_) +
                        (last_state_ == events::kLastState
                             ? " (chain finished)"
                             : std::string(" (") + kPhase[last_state_ % 4] + ")"));
  }
  const Shop& shop = session_.components().shop;
  for (std::size_t i = 0; i < shop::kCatalogue.size(); ++i) {
    const ShopItem& item = shop.ITEMS[i];
    if (item.LVL == last_levels_[i] && item.LOCKED == last_locks_[i]) continue;
    // A level, an unlock or a research: each step is one purchase.
    for (int steps = item.LVL - last_levels_[i] + item.LOCKED - last_locks_[i]; steps > 0;
         --steps) {
      NotePurchase(now);
    }
    if (!options_.csv.empty()) {
      Record("buy",
             std::string(shop::kCatalogue[i].name) + " LVL " + std::to_string(item.LVL) +
                 " LOCKED " + std::to_string(item.LOCKED),
             /*print=*/false);
    }
    const shop::ItemKind kind = shop::kCatalogue[i].kind;
    const bool bought = shop::IsUpgrade(kind)               ? item.LVL > last_levels_[i]
                        : kind == shop::ItemKind::kResearch ? item.LOCKED > 0
                                                            : item.LOCKED == 2;
    last_levels_[i] = item.LVL;
    last_locks_[i] = item.LOCKED;
    if (bought && first_buys_.emplace(shop::kCatalogue[i].name, now).second) {
      Record("first buy", std::string(shop::kCatalogue[i].name));
    }
  }
  if (now >= next_report_) {
    next_report_ += kReportEvery;
    Record("balances", "");
  }
}

std::string Autoplay::Clock(double seconds) const {
  const auto total = static_cast<long long>(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%2lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  return buf;
}

void Autoplay::Record(std::string_view kind, const std::string& detail, bool print) {
  const Clicker& clicker = session_.components().clicker;
  if (print) {
    out_ << Clock(session_.engine().time()) << "  " << kind;
    if (!detail.empty()) out_ << " " << detail;
    out_ << "  | cash " << Amount(clicker.CASH) << "  RP " << Amount(clicker.RP) << "  "
         << Amount(clicker.CASH_CLICK) << " $/tap  " << Amount(clicker.CASH_SEC) << " $/s  "
         << Amount(clicker.RP_SEC) << " RP/s\n";
  }
  if (!options_.csv.empty()) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.3f,%s,%s,%.9g,%.9g,%.9g,%.9g,%.9g", session_.engine().time(),
                  std::string(kind).c_str(), detail.c_str(), clicker.CASH, clicker.RP,
                  clicker.CASH_CLICK, clicker.CASH_SEC, clicker.RP_SEC);
    csv_rows_.emplace_back(buf);
  }
}

bool Autoplay::Finish(std::string* error) {
  const double now = session_.engine().time();
  // A gap still open at the end counts as far as the run saw it.
  if (last_purchase_ < kFirstHour && now - last_purchase_ > longest_gap_) {
    longest_gap_ = now - last_purchase_;
    longest_gap_end_ = now;
  }
  auto finished = chain_.find(events::kLastState);
  out_ << Clock(now) << "  end: " << first_buys_.size() << " of " << shop::kCatalogue.size()
       << " items bought, chain at state " << last_state_ << "\n"
       << "  chain finished: "
       << (finished == chain_.end() ? std::string("no") : Clock(finished->second)) << "\n"
       << "  purchases: " << purchases_ << "; longest gap between purchases in the first hour: "
       << static_cast<long long>(longest_gap_) << " s (ending at " << Clock(longest_gap_end_)
       << ")\n"
       << "  bonuses claimed: " << bonuses_ << "; rewarded videos watched: " << videos_ << "\n";
  if (options_.csv.empty()) return true;
  std::ofstream csv(options_.csv);
  csv << "seconds,kind,detail,cash,rp,cash_per_tap,cash_per_sec,rp_per_sec\n";
  for (const auto& row : csv_rows_) csv << row << "\n";
  if (!csv) {
    if (error != nullptr) *error = "cannot write " + options_.csv;
    return false;
  }
  return true;
}

}  // namespace outpost::sim
