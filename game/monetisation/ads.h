// Advertising: the banner at start-up, an interstitial every five minutes, and rewarded videos
// that pay the ad offer the economy has up when they end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/component.h"

namespace outpost {

class Clicker;
class Event;

class ADS final : public Component {
 public:
  static constexpr std::string_view kTypeName = "ADS";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Start() override;
  void Step() override;
  void OnPause(bool paused) override;

  void SHOW_REWARDED();
  void LOAD_INTERSTITIAL();
  void SHOW_INTERSTITIAL();
  void InterstitialAdOpenedEvent();
  void LOAD_REWARDED();
  void RewardedVideoAdEndedEvent();

  /// A video for the timer offer takes this much off the event's TIMER_MIN and TIMER_EVENT.
  static constexpr std::int32_t kTimerCutMinutes = 10;
  static constexpr float kTimerCutSeconds = 600;

  Event* EVENT = nullptr;
  Clicker* CLICKER = nullptr;
  std::string REWARDED_STATUS;

  /// The application key the network knows the game by: a build setting, not scene data, so the
  /// front-end hands it over before start-up.
  std::string app_key;
};

}  // namespace outpost
