// The playing bot: plays the real game only through the scene's buttons, as a person would
// (taps, bonuses, the shop item that pays back soonest, the event chain, the rewarded videos the
// ad network offers), and prints a timeline. It never uses the two boosts: they are free and
// would make every figure meaningless.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/session.h"

namespace outpost::sim {

struct AutoplayOptions {
  double hours = 0;
  double taps_per_second = 3;
  /// Also watch videos for the timer offer (each cuts ten minutes off a run).
  bool timer_videos = false;
  /// Where to write the timeline as CSV as well; empty for none.
  std::string csv;
};

class Autoplay {
 public:
  Autoplay(app::Session& session, AutoplayOptions options, std::ostream& out);

  /// Acts between two frames: call before each frame.
  void BeforeFrame();
  /// Notes what changed: call after each frame.
  void AfterFrame();
  /// The timeline, also as CSV when asked for (written by Finish).
  bool Finish(std::string* error);

  /// The first time each item was bought, in game seconds (for tests and tuning).
  const std::map<std::string, double>& first_buys() const { return first_buys_; }
  /// When the chain reached each state.
  const std::map<int, double>& chain() const { return chain_; }

 private:
  struct Choice {
    int item = -1;
    double cash = 0, rp = 0;  // what it costs now, all steps to its first gain included
    double score = 0;         // seconds until it has paid for itself, waiting included
  };

  engine::Node* ButtonFor(std::string_view operation) const;
  bool Visible(std::string_view object) const;
  bool TapIfVisible(engine::Node* button);
  double Field(std::string_view component, std::string_view field) const;
  std::optional<Choice> BestBuy() const;
  void Record(std::string_view kind, const std::string& detail);
  std::string Clock() const;

  app::Session& session_;
  AutoplayOptions options_;
  std::ostream& out_;
  std::map<std::string, std::vector<engine::Node*>, std::less<>> buttons_;  // by operation

  enum class Step { kHome, kToShop, kShopping, kToHome };
  Step step_ = Step::kHome;
  double step_since_ = 0;
  double tap_credit_ = 0;
  double last_think_ = -1;
  double next_report_ = 0;
  int last_state_ = -1;
  std::vector<std::int32_t> last_levels_;
  std::map<std::string, double> first_buys_;
  std::map<int, double> chain_;
  std::vector<std::string> csv_rows_;
};

}  // namespace outpost::sim
