// The playing bot: plays the real game only through the scene's buttons, as a person would
// (taps, bonuses, the shop item that pays back soonest, the event chain, the rewarded videos the
// ad network offers), and prints a timeline. It never uses the two boosts: they are free and
// would make every figure meaningless.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/session.h"
#include "game/shop/catalogue.h"

namespace outpost::sim {

struct AutoplayOptions {
  double hours = 0;
  double taps_per_second = 3;
  /// Also watch videos for the timer offer (each cuts ten minutes off a run).
  bool timer_videos = false;
  /// Where to write the timeline, with every purchase, as CSV as well; empty for none.
  std::string csv;
};

class Autoplay {
 public:
  Autoplay(app::Session& session, AutoplayOptions options, std::ostream& out);

  /// Acts between two frames: call before each frame.
  void BeforeFrame();
  /// Notes what changed: call after each frame.
  void AfterFrame();
  /// The summary, and the timeline as CSV when asked for.
  bool Finish(std::string* error);

  /// The first time each item was bought, in game seconds (for tests and tuning).
  const std::map<std::string, double>& first_buys() const { return first_buys_; }
  /// When the chain reached each state.
  const std::map<int, double>& chain() const { return chain_; }

 private:
  /// The balances and the rates.
  struct Purse {
    double cash = 0, rp = 0, cash_sec = 0, rp_sec = 0, cash_click = 0;
  };
  /// Income a second, with the bonuses and the offer-2 videos spread over their periods.
  struct Rates {
    double cash = 0, rp = 0;
  };
  struct Choice {
    int item = -1;
    double cash = 0, rp = 0;  // what it costs now, all steps to its first gain included
    double score = 0;         // seconds until it has paid for itself, waiting included
  };
  /// What the player saves for: the chain's next launch (answerable in `in` seconds) or the
  /// item that pays back soonest.
  struct Goal {
    double cash = 0, rp = 0, in = 0;
    bool mars_unlock = false;  // the Mars station's unlock price is part of `rp`
  };

  engine::Node* ButtonFor(std::string_view operation) const;
  bool Visible(std::string_view object) const;
  bool TapIfVisible(engine::Node* button);
  Purse Now() const;
  /// What a second of CASH_SEC and of RP_SEC earns, the bonuses and videos claimed as they come.
  Rates SecondWorth() const;
  Rates Average(const Purse& purse) const;
  /// When, from `from`, the purse holds `cash` and `rp`; moves the purse on to that moment.
  double Until(Purse& purse, double from, double cash, double rp) const;
  std::optional<Goal> ChainNeed() const;
  /// When the goal can be had, buying nothing first.
  double Reached(const Goal& goal) const;
  bool PutsOff(const Choice& choice, const Goal& goal, double reached) const;
  std::optional<Choice> BestBuy() const;
  bool Affordable(const Choice& choice) const;
  void NotePurchase(double now);
  /// A line of the timeline; every purchase goes to the CSV only.
  void Record(std::string_view kind, const std::string& detail, bool print = true);
  std::string Clock(double seconds) const;

  app::Session& session_;
  AutoplayOptions options_;
  std::ostream& out_;
  std::map<std::string, std::vector<engine::Node*>, std::less<>> buttons_;  // by operation
  std::array<engine::Node*, shop::kCatalogue.size()> item_buttons_{};

  enum class Step { kHome, kToShop, kShopping, kToHome };
  Step step_ = Step::kHome;
  double step_since_ = 0;
  double tap_credit_ = 0;
  double last_think_ = -1;
  double next_report_ = 0;
  int last_state_ = -1;
  std::array<std::int32_t, shop::kCatalogue.size()> last_levels_{};
  std::array<std::int32_t, shop::kCatalogue.size()> last_locks_{};
  std::map<std::string, double> first_buys_;
  std::map<int, double> chain_;
  int purchases_ = 0, videos_ = 0, bonuses_ = 0;
  bool videos_pay_ = true;                        // until the network has no video for offer 2
  double last_purchase_ = 0;                      // the start of the game counts as one
  double longest_gap_ = 0, longest_gap_end_ = 0;  // among gaps that start in the first hour
  std::vector<std::string> csv_rows_;
};

}  // namespace outpost::sim
