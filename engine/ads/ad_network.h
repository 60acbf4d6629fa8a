// The advertising SDK behind AdService: a simulated ad network in test mode. It serves a banner,
// interstitials that must be loaded before they show, and rewarded videos that are available or
// not; a full-screen ad stays up for a set length on the platform's clock and then closes by
// itself. Notifications wait for the engine to deliver them between frames. Every call the game
// makes is recorded with its game time, so a run can be read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/call_record.h"
#include "platform/ad_service.h"

namespace outpost::engine {

/// How the simulated network behaves; all of it comes from ads.json and the runner's options.
struct AdSettings {
  /// Seconds between asking for an interstitial and having one ready.
  double interstitial_load = 2;
  /// The share of interstitial loads that get an ad, 0 to 1.
  double interstitial_fill = 1;
  /// Seconds an interstitial stays up unless the player closes it; 0 closes it at once.
  double interstitial_length = 5;
  bool rewarded_available = true;
  /// Seconds a rewarded video plays before it ends.
  double rewarded_length = 30;
  /// Every chance the network takes is drawn from this.
  std::uint64_t seed = 0;
};

enum class AdNotification { kInterstitialOpened, kRewardedVideoEnded };

/// "initialise 1a2b3c4d5 rewardedvideo,interstitial,offerwall,banner", with its game time.
using AdCall = RecordedCall;

/// What a front-end draws of the network: the banner, and the full-screen ad if one is up.
struct AdOverlay {
  enum class Kind { kNone, kInterstitial, kRewardedVideo } kind = Kind::kNone;
  double remaining = 0;  // seconds until the full-screen ad closes by itself
  bool banner = false;
};

/// A key the network accepts: nine lowercase hexadecimal digits.
bool IsWellFormedAppKey(std::string_view key);

class AdNetwork final : public AdService {
 public:
  static constexpr std::size_t kCallLimit = CallRecord::kLimit;

  /// What the network needs from the engine that owns it.
  struct Hooks {
    std::function<double()> game_time;
    /// Runs a handler's operation.
    std::function<void(Component&, std::string_view)> invoke;
    /// A full-screen ad opened (true) or closed (false): the game is paused behind it.
    std::function<void(bool)> full_screen;
  };

  AdNetwork(const AdSettings& settings, Hooks hooks);

  // The calls are recorded as "initialise KEY UNITS", "load-banner standard top",
  // "load-interstitial", "show-interstitial opened", "rewarded-available true",
  // "show-rewarded playing", "pause true" and "add-handler interstitial-opened ADS.OPERATION";
  // a call the network turns down ends with the reason instead ("show-interstitial not-ready",
  // "show-rewarded unavailable", "... busy" while a full-screen ad is up, "... not-initialised"
  // before a sound initialisation). Adding a handler that is there already is not recorded,
  // since the game does it every frame.
  void Initialise(std::string_view app_key, std::span<const std::string_view> units) override;
  void LoadBanner(BannerSize size, BannerPosition position) override;
  void LoadInterstitial() override;
  void ShowInterstitial() override;
  bool IsRewardedVideoAvailable() override;
  void ShowRewardedVideo() override;
  void SetPaused(bool paused) override;
  void AddInterstitialOpenedHandler(Component& target, std::string_view operation) override;
  void AddRewardedVideoEndedHandler(Component& target, std::string_view operation) override;

  /// Lets `seconds` of platform time pass: loads finish, a full-screen ad closes when its time is
  /// up. The engine calls it for every frame and, while the game is paused, for the time between.
  void Advance(double seconds);
  /// Seconds until the full-screen ad closes; infinity when none is up.
  double FullScreenRemaining() const;
  /// Seconds until the network's state next changes by itself (a load is done, an ad closes),
  /// 0 with notifications waiting for the next frame; infinity when nothing is under way.
  double NextChangeIn() const;
  /// Delivers the notifications that came since the last frame, oldest first.
  void DeliverQueued();
  /// Calls every handler of the notification once, at once.
  void Deliver(AdNotification notification);

  AdOverlay overlay() const;
  /// The player closes the interstitial before its time is up.
  void CloseInterstitial();

  /// The most recent calls, oldest first.
  const CallRecord& calls() const { return calls_; }
  bool paused() const { return paused_; }

 private:
  struct Handler {
    Component* target;
    std::string operation;
  };
  enum class Load { kNone, kLoading, kReady };

  void Record(std::string_view call, std::string_view outcome = {});
  /// The reason a call is turned down, or empty when it can go ahead.
  std::string_view Refusal() const;
  void Open(AdOverlay::Kind kind, double length);
  void Close();
  void Add(std::deque<Handler>& handlers, std::string_view notification, Component& target,
           std::string_view operation);
  /// True with the chance `share`, from the seeded sequence.
  bool Draw(double share);

  AdSettings settings_;
  Hooks hooks_;
  CallRecord calls_;
  // A deque, so a handler that adds handlers does not move the one being called.
  std::deque<Handler> opened_handlers_;
  std::deque<Handler> ended_handlers_;
  std::vector<AdNotification> queued_;
  bool initialised_ = false;
  bool banner_ = false;
  bool paused_ = false;
  Load interstitial_ = Load::kNone;
  bool interstitial_fills_ = false;
  double load_left_ = 0;
  AdOverlay::Kind showing_ = AdOverlay::Kind::kNone;
  double showing_left_ = 0;
  std::uint64_t random_state_;
};

}  // namespace outpost::engine
