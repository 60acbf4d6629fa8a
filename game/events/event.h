// The chain of six timed events: its offers, launches and results, the event timer with its
// progress bar, and the trophies and revenue labels that follow the chain.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/events/chain.h"
#include "platform/component.h"

namespace outpost {

class Clicker;
class Language;
class Shop;

/// What the end of a run loads, by timer mode; the bar shows its clock as a share of a full
/// run. The fast values are also what the fast-timer boost sets.
struct TimerReset {
  std::int32_t minutes;
  float bar_clock;
};
inline constexpr TimerReset kNormalTimer{29, 1800};
inline constexpr TimerReset kFastTimer{0, 60};
inline constexpr std::int32_t kFastTimerMode = 1;

class Event final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Event";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Start() override;
  void Step() override;

  void EVENT_OK();
  void EVENT_PANEL_LEFT();
  void EVENT_PANEL_RIGHT();
  /// EVENT_0_1_TRUE ... EVENT_5_4_TRUE, by the offer's place in events::kOffers.
  void ShowOffer(int offer);
  /// EVENT_0_1_FALSE ... EVENT_5_4_FALSE.
  void CloseOffer(int offer);

  Clicker* CLICKER = nullptr;
  Shop* SHOP = nullptr;
  UiObject* EVENT_PANEL = nullptr;
  /// EVENT_0_1 ... EVENT_5_4, in the order of events::kOffers.
  std::array<UiObject*, events::kOffers.size()> OFFERS{};
  UiObject* TROPHY_0_1 = nullptr;
  UiObject* TROPHY_0_2 = nullptr;
  UiObject* TROPHY_0_LOCKED = nullptr;
  TextLabel* SCP_173_REVENUE_TEXT = nullptr;
  UiObject* TROPHY_1_1 = nullptr;
  UiObject* TROPHY_1_2 = nullptr;
  UiObject* TROPHY_1_LOCKED = nullptr;
  UiObject* TROPHY_1_LOCKED_PANEL = nullptr;
  TextLabel* RAID_REVENUE_TEXT = nullptr;
  UiObject* TROPHY_2_1 = nullptr;
  UiObject* TROPHY_2_2 = nullptr;
  UiObject* TROPHY_2_LOCKED = nullptr;
  UiObject* TROPHY_2_LOCKED_PANEL = nullptr;
  TextLabel* UFO_CRASH_REVENUE_TEXT = nullptr;
  UiObject* TROPHY_3 = nullptr;
  UiObject* TROPHY_3_LOCKED = nullptr;
  UiObject* TROPHY_3_LOCKED_PANEL = nullptr;
  TextLabel* SCP_096_REVENUE_TEXT = nullptr;
  UiObject* TROPHY_4_1 = nullptr;
  UiObject* TROPHY_4_2 = nullptr;
  UiObject* TROPHY_4_LOCKED = nullptr;
  UiObject* TROPHY_4_LOCKED_PANEL = nullptr;
  TextLabel* LANDING_ON_MARS_REVENUE_TEXT = nullptr;
  UiObject* TROPHY_5_1 = nullptr;
  UiObject* TROPHY_5_2 = nullptr;
  UiObject* TROPHY_5_LOCKED = nullptr;
  UiObject* TROPHY_5_LOCKED_PANEL = nullptr;
  TextLabel* DINO_PLANET_REVENUE_TEXT = nullptr;
  TextLabel* SCP_666_REVENUE_TEXT = nullptr;
  UiObject* OK_BUTTON_1 = nullptr;
  UiObject* OK_BUTTON_2 = nullptr;
  UiObject* EVENT_BUTTON_1 = nullptr;
  UiObject* EVENT_BUTTON_2 = nullptr;
  UiObject* PROGRESSBAR_PANEL = nullptr;
  UiImage* PROGRESSBAR = nullptr;
  TextLabel* TIMER_EVENT_TEXT = nullptr;
  std::string TIMER_STRING;
  std::int32_t TIMER_EVENT_FAST = 0;
  float TIMER_EVENT = 0;
  std::int32_t TIMER_MIN = 0;
  /// What TIMER_SEC starts each shown minute from: a shown minute lasts 59 s.
  static constexpr float kSecondsOnReset = 59;
  float TIMER_SEC = 0;
  /// 0 while the event timer runs, 1 while it is stopped; saved.
  std::int32_t TIMER_STOP = 0;
  /// True once the current state's offer is scheduled; never saved, so a restart shows it again.
  bool EVENT_BOOL = false;
  std::int32_t EVENT = 0;
  UiObject* ADS_BUTTON_0 = nullptr;
  UiObject* ADS_BUTTON_1 = nullptr;
  Language* LANGUAGE = nullptr;

 private:
  void DescribeOffers(Schema& schema, int event);
  void Launch(const events::ChainState& state);
  void Collect(const events::ChainState& state);
  void Countdown();
  void EndOfRun();
  void ShowTimer();
  void RevenueTexts();
  void ChainRule(std::int32_t state);
  void ApplyTrophyRule(std::size_t rule);
  void ScheduleShow(int offer, float delay);
};

}  // namespace outpost
