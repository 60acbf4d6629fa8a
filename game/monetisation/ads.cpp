/*
 * Drives the ad network and pays out its rewards. Start-up sets the network going, loads the
 * banner and schedules the interstitials, and each interstitial that opens loads the next one.
 * When a rewarded video ends, CLICKER->ADS_NUMBER decides whether the event's timer is cut or the
 * bonus is added to the balances.
 */
#include "game/monetisation/ads.h"

#include <cstdint>
#include <limits>

#include "game/economy/clicker.h"
#include "game/events/event.h"

namespace outpost {

namespace {

constexpr std::string_view kAdUnits[] = {"rewardedvideo", "interstitial", "offerwall", "banner"};

}  // namespace

void ADS::Describe(Schema& s) {
  s.Ref(OUTPOST_FIELD(EVENT));
  s.Ref(OUTPOST_FIELD(CLICKER));
  s.Text(OUTPOST_FIELD(REWARDED_STATUS));

  // Start and Step pass some of these names as strings, so a renamed operation has to be changed
  // there too.
  s.Op<&ADS::SHOW_REWARDED>("SHOW_REWARDED");
  s.Op<&ADS::LOAD_INTERSTITIAL>("LOAD_INTERSTITIAL");
  s.Op<&ADS::SHOW_INTERSTITIAL>("SHOW_INTERSTITIAL");
  s.Op<&ADS::InterstitialAdOpenedEvent>("InterstitialAdOpenedEvent");
  s.Op<&ADS::LOAD_REWARDED>("LOAD_REWARDED");
  s.Op<&ADS::RewardedVideoAdEndedEvent>("RewardedVideoAdEndedEvent");
}

void ADS::Start() {
  Ads().Initialise(app_key, kAdUnits);
  Ads().LoadBanner(BannerSize::kStandard, BannerPosition::kTop);
  // Loads the first interstitial well before the first show, which comes after 300 seconds.
  Calls().CallOnce(*this, "LOAD_INTERSTITIAL", 3);
  Calls().CallRepeating(*this, "SHOW_INTERSTITIAL", 300, 300);
}

void ADS::Step() {
  Ads().AddInterstitialOpenedHandler(*this, "InterstitialAdOpenedEvent");
  Ads().AddRewardedVideoEndedHandler(*this, "RewardedVideoAdEndedEvent");
}

void ADS::OnPause(bool paused) {
  Ads().SetPaused(paused);
}

void ADS::SHOW_REWARDED() {
  Ads().ShowRewardedVideo();
}

void ADS::LOAD_INTERSTITIAL() {
  Ads().LoadInterstitial();
}

void ADS::SHOW_INTERSTITIAL() {
  Ads().ShowInterstitial();
}

void ADS::InterstitialAdOpenedEvent() {
  LOAD_INTERSTITIAL();
}

void ADS::LOAD_REWARDED() {
  REWARDED_STATUS = Ads().IsRewardedVideoAvailable() ? "True" : "False";
}

void ADS::RewardedVideoAdEndedEvent() {
  if (CLICKER->ADS_NUMBER == Clicker::kTimerOffer) {
    // Minutes far below zero would wrap around; the event ends at any negative value anyway.
    constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min() + kTimerCutMinutes;
    EVENT->TIMER_MIN = (EVENT->TIMER_MIN < kLowest ? kLowest : EVENT->TIMER_MIN) - kTimerCutMinutes;
    EVENT->TIMER_EVENT = EVENT->TIMER_EVENT - kTimerCutSeconds;
    LOAD_REWARDED();
  }
  // This test has to stay after the timer's: the branch sets ADS_NUMBER back to the timer offer,
  // so in the other order one video would pay both rewards.
  if (CLICKER->ADS_NUMBER == Clicker::kBonusOffer) {
    CLICKER->CASH = CLICKER->CASH + CLICKER->ADS_BONUS_CASH;
    CLICKER->RP = CLICKER->RP + CLICKER->ADS_BONUS_RP;
    CLICKER->ADS_NUMBER = Clicker::kTimerOffer;
    LOAD_REWARDED();
  }
}

}  // namespace outpost
