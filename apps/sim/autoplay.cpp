#include "apps/sim/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "game/shop/catalogue.h"

namespace outpost::sim {

namespace {

constexpr double kThinkEvery = 0.5;     // a person looks around about twice a second
constexpr double kNavigationWait = 0.4; // the panels' lock is 0.3 s
constexpr double kReportEvery = 600;    // balances and rates every ten minutes
constexpr int kMostBuysPerVisit = 12;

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
      } else {
        continue;
      }
      buttons_[key].push_back(node);
    }
  }
  last_levels_.assign(shop::kCatalogue.size() * 2, 0);
  for (std::size_t i = 0; i < shop::kCatalogue.size(); ++i) {
    const auto& item = shop::kCatalogue[i];
    const std::string name(item.name);
    if (shop::IsUpgrade(item.kind)) last_levels_[2 * i] = static_cast<std::int32_t>(Field("Shop", name + "_LVL"));
    if (shop::HasLock(item.kind)) last_levels_[2 * i + 1] = static_cast<std::int32_t>(Field("Shop", name + "_LOCKED"));
  }
  last_state_ = static_cast<int>(Field("Event", "EVENT"));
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

double Autoplay::Field(std::string_view component, std::string_view field) const {
  const engine::ComponentEntry* entry = session_.registry().Find(component);
  const FieldInfo* info = entry == nullptr ? nullptr : entry->Field(field);
  if (info == nullptr) return 0;
  switch (info->type) {
    case FieldType::kInt: return *static_cast<const std::int32_t*>(info->address);
    case FieldType::kFloat: return *static_cast<const float*>(info->address);
    case FieldType::kBool: return *static_cast<const bool*>(info->address) ? 1 : 0;
    default: return 0;
  }
}

std::optional<Autoplay::Choice> Autoplay::BestBuy() const {
  const double tps = options_.taps_per_second;
  const double cash = Field("Clicker", "CASH");
  const double rp = Field("Clicker", "RP");
  const double cash_income = Field("Clicker", "CASH_SEC") + Field("Clicker", "CASH_CLICK") * tps;
  const double rp_income = Field("Clicker", "RP_SEC");
  // Research points are worth what cash is, in the economy of the moment.
  const double rp_worth = std::max(1.0, cash_income / std::max(rp_income, 1.0));
  std::optional<Choice> best;
  for (std::size_t i = 0; i < shop::kCatalogue.size(); ++i) {
    const auto& item = shop::kCatalogue[i];
    const std::string name(item.name);
    Choice c;
    c.item = static_cast<int>(i);
    const double locked = shop::HasLock(item.kind) ? Field("Shop", name + "_LOCKED") : 1;
    switch (item.kind) {
      case shop::ItemKind::kOpenUpgrade:
      case shop::ItemKind::kLockedUpgrade:
        if (Field("Shop", name + "_LVL") >= 10) continue;
        c.cash = Field("Shop", name + "_COST");
        if (locked == 0) c.rp = item.unlock_rp;
        break;
      case shop::ItemKind::kResearch:
        if (locked != 0) continue;
        c.cash = item.cash_price;
        c.rp = item.rp_price;
        break;
      case shop::ItemKind::kTwoStepResearch:
        if (locked >= 2) continue;
        c.cash = item.cash_price;
        c.rp = item.rp_price + (locked == 0 ? item.unlock_rp : 0);
        break;
    }
    const double gain = item.gains.cash_sec + item.gains.cash_click * tps + item.gains.rp_sec * rp_worth;
    if (!(gain > 0)) continue;
    auto wait_for = [](double need, double have, double income) {
      if (need <= have) return 0.0;
      return income > 0 ? (need - have) / income : std::numeric_limits<double>::infinity();
    };
    const double wait = std::max(wait_for(c.cash, cash, cash_income), wait_for(c.rp, rp, rp_income));
    c.score = wait + (c.cash + c.rp * rp_worth) / gain;
    if (!best || c.score < best->score) best = c;
  }
  return best;
}

void Autoplay::BeforeFrame() {
  engine::Engine& engine = session_.engine();
  if (engine.paused()) return;
  const double now = engine.time();
  const double dt = engine.FrameTime();
  const bool home = Field("Anim", "HOME_PANEL_BOOL") != 0;

  tap_credit_ = std::min(tap_credit_ + options_.taps_per_second * dt, 30.0);
  if (step_ == Step::kHome && home) {
    engine::Node* tap = ButtonFor("Clicker.CLICK");
    while (tap_credit_ >= 1 && TapIfVisible(tap)) tap_credit_ -= 1;
  }

  if (now - last_think_ < kThinkEvery) return;
  last_think_ = now;

  // Event offers: collect every result, launch whatever can be paid for.
  for (engine::Node* ok : buttons_["Event.EVENT_OK"]) {
    if (ok->Visible()) engine.Tap(*ok);
  }
  // A launch offer still up after the tap could not be paid for.
  const int state = static_cast<int>(Field("Event", "EVENT"));
  const bool launch_waiting = state % 4 == 0 && state < 39;

  // The periodic bonus.
  if (Visible("BONUS_BUTTON_0")) {
    TapIfVisible(session_.scene().Find("BONUS_BUTTON_0"));
    TapIfVisible(ButtonFor("Clicker.BONUS"));
  }

  // The ad offers: watch the video that pays, then put the panel away.
  const int offer = static_cast<int>(Field("Clicker", "ADS_NUMBER"));
  if (offer == 2 && Visible("ADS_2")) {
    TapIfVisible(ButtonFor("ADS.SHOW_REWARDED"));
    if (engine.paused()) return;
  }
  if (Visible("BLACK_PANEL") && offer != 2) TapIfVisible(ButtonFor("hide BLACK_PANEL"));
  if (options_.timer_videos && Field("Event", "TIMER_STOP") == 0 && Field("Event", "TIMER_MIN") >= 10 &&
      !Visible("BLACK_PANEL")) {
    TapIfVisible(ButtonFor("Clicker.ADS_NUMBER_1"));
    TapIfVisible(ButtonFor("ADS.SHOW_REWARDED"));
    if (engine.paused()) return;
  }

  // The shop, through its panel, as a person would walk there and back.
  switch (step_) {
    case Step::kHome: {
      auto best = BestBuy();
      if (!best) break;
      // While a launch waits to be paid for, only quick wins are worth the money.
      if (launch_waiting && best->score > 120) break;
      if (Field("Clicker", "CASH") >= best->cash && Field("Clicker", "RP") >= best->rp &&
          TapIfVisible(ButtonFor("Anim.SHOP_PANEL_TRUE"))) {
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
        if (!best || Field("Clicker", "CASH") < best->cash || Field("Clicker", "RP") < best->rp) break;
        const auto& item = shop::kCatalogue[static_cast<std::size_t>(best->item)];
        if (!TapIfVisible(ButtonFor("Shop." + std::string(item.name)))) break;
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

void Autoplay::AfterFrame() {
  const double now = session_.engine().time();
  const int state = static_cast<int>(Field("Event", "EVENT"));
  if (state != last_state_) {
    last_state_ = state;
    chain_.emplace(state, now);
    static constexpr const char* kPhase[] = {"launch offer", "run", "result offer", "waiting"};
    Record("event", "state " + std::to_string(state) +
                        (state == 39 ? " (chain finished)" : std::string(" (") + kPhase[state % 4] + ")"));
  }
  for (std::size_t i = 0; i < shop::kCatalogue.size(); ++i) {
    const auto& item = shop::kCatalogue[i];
    const std::string name(item.name);
    std::int32_t level = shop::IsUpgrade(item.kind) ? static_cast<std::int32_t>(Field("Shop", name + "_LVL")) : 0;
    std::int32_t lock = shop::HasLock(item.kind) ? static_cast<std::int32_t>(Field("Shop", name + "_LOCKED")) : 0;
    bool bought = shop::IsUpgrade(item.kind) ? level > last_levels_[2 * i]
                  : item.kind == shop::ItemKind::kResearch ? lock > last_levels_[2 * i + 1]
                                                          : lock == 2 && last_levels_[2 * i + 1] < 2;
    last_levels_[2 * i] = level;
    last_levels_[2 * i + 1] = lock;
    if (bought && first_buys_.emplace(name, now).second) Record("first buy", name);
  }
  if (now >= next_report_) {
    next_report_ += kReportEvery;
    Record("balances", "");
  }
}

std::string Autoplay::Clock() const {
  const auto total = static_cast<long long>(session_.engine().time());
  char buf[32];
  std::snprintf(buf, sizeof buf, "%2lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  return buf;
}

void Autoplay::Record(std::string_view kind, const std::string& detail) {
  const double cash = Field("Clicker", "CASH"), rp = Field("Clicker", "RP");
  const double click = Field("Clicker", "CASH_CLICK"), cash_sec = Field("Clicker", "CASH_SEC");
  const double rp_sec = Field("Clicker", "RP_SEC");
  out_ << Clock() << "  " << kind;
  if (!detail.empty()) out_ << " " << detail;
  out_ << "  | cash " << Amount(cash) << "  RP " << Amount(rp) << "  " << Amount(click)
       << " $/tap  " << Amount(cash_sec) << " $/s  " << Amount(rp_sec) << " RP/s\n";
  if (!options_.csv.empty()) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.3f,%s,%s,%.9g,%.9g,%.9g,%.9g,%.9g",
                  session_.engine().time(), std::string(kind).c_str(), detail.c_str(), cash, rp,
                  click, cash_sec, rp_sec);
    csv_rows_.emplace_back(buf);
  }
}

bool Autoplay::Finish(std::string* error) {
  out_ << Clock() << "  end: " << first_buys_.size() << " of " << shop::kCatalogue.size()
       << " items bought, chain at state " << last_state_ << "\n";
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
