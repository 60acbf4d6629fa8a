#include "engine/ads/ad_network.h"

#include <algorithm>
#include <limits>

#include "platform/component.h"

namespace outpost::engine {

bool IsWellFormedAppKey(std::string_view key) {
  return key.size() == 9 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

AdNetwork::AdNetwork(const AdSettings& settings, Hooks hooks)
    : settings_(settings), hooks_(std::move(hooks)), random_state_(settings.seed) {}

void AdNetwork::Record(std::string_view call, std::string_view outcome) {
  std::string& text = calls_.Add(hooks_.game_time());
  text.assign(call);
  if (!outcome.empty()) {
    text += ' ';
    text += outcome;
  }
}

std::string_view AdNetwork::Refusal() const {
  if (!initialised_) return "not-initialised";
  if (showing_ != AdOverlay::Kind::kNone) return "busy";
  return {};
}

// splitmix64: the same sequence from the same seed on every toolchain.
bool AdNetwork::Draw(double share) {
  std::uint64_t z = (random_state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1p-53 < share;
}

void AdNetwork::Initialise(std::string_view app_key, std::span<const std::string_view> units) {
  std::string call = "initialise ";
  call += app_key;
  for (std::size_t i = 0; i < units.size(); ++i) {
    call += i == 0 ? " " : ",";
    call += units[i];
  }
  // Like a live network, it serves nothing to an app it cannot identify.
  if (!IsWellFormedAppKey(app_key)) {
    Record(call, "bad-key");
    return;
  }
  initialised_ = true;
  Record(call);
}

void AdNetwork::LoadBanner(BannerSize, BannerPosition) {
  if (!initialised_) return Record("load-banner standard top", "not-initialised");
  banner_ = true;
  Record("load-banner standard top");
}

void AdNetwork::LoadInterstitial() {
  if (!initialised_) return Record("load-interstitial", "not-initialised");
  Record("load-interstitial");
  if (interstitial_ != Load::kNone) return;
  interstitial_ = Load::kLoading;
  interstitial_fills_ = Draw(settings_.interstitial_fill);
  load_left_ = settings_.interstitial_load;
}

void AdNetwork::ShowInterstitial() {
  std::string_view refusal = Refusal();
  if (refusal.empty() && interstitial_ != Load::kReady) refusal = "not-ready";
  if (!refusal.empty()) return Record("show-interstitial", refusal);
  Record("show-interstitial", "opened");
  interstitial_ = Load::kNone;
  queued_.push_back(AdNotification::kInterstitialOpened);
  Open(AdOverlay::Kind::kInterstitial, settings_.interstitial_length);
}

bool AdNetwork::IsRewardedVideoAvailable() {
  bool available = initialised_ && settings_.rewarded_available;
  Record(available ? "rewarded-available true" : "rewarded-available false");
  return available;
}

void AdNetwork::ShowRewardedVideo() {
  std::string_view refusal = Refusal();
  if (refusal.empty() && !settings_.rewarded_available) refusal = "unavailable";
  if (!refusal.empty()) return Record("show-rewarded", refusal);
  Record("show-rewarded", "playing");
  Open(AdOverlay::Kind::kRewardedVideo, settings_.rewarded_length);
}

void AdNetwork::SetPaused(bool paused) {
  paused_ = paused;
  Record(paused ? "pause true" : "pause false");
}

void AdNetwork::Add(std::deque<Handler>& handlers, std::string_view notification, Component& target,
                    std::string_view operation) {
  for (const Handler& h : handlers) {
    if (h.target == &target && h.operation == operation) return;
  }
  handlers.push_back({&target, std::string(operation)});
  std::string call = "add-handler ";
  call += notification;
  call += ' ';
  call += target.TypeName();
  call += '.';
  call += operation;
  Record(call);
}

void AdNetwork::AddInterstitialOpenedHandler(Component& target, std::string_view operation) {
  Add(opened_handlers_, "interstitial-opened", target, operation);
}

void AdNetwork::AddRewardedVideoEndedHandler(Component& target, std::string_view operation) {
  Add(ended_handlers_, "rewarded-ended", target, operation);
}

void AdNetwork::Open(AdOverlay::Kind kind, double length) {
  showing_ = kind;
  showing_left_ = length;
  hooks_.full_screen(true);
  if (showing_left_ <= 0) Close();
}

void AdNetwork::Close() {
  // Only a video watched to its end earns the reward.
  if (showing_ == AdOverlay::Kind::kRewardedVideo && showing_left_ <= 0) {
    queued_.push_back(AdNotification::kRewardedVideoEnded);
  }
  showing_ = AdOverlay::Kind::kNone;
  showing_left_ = 0;
  hooks_.full_screen(false);
}

void AdNetwork::Advance(double seconds) {
  if (interstitial_ == Load::kLoading) {
    load_left_ -= seconds;
    if (load_left_ <= 0) interstitial_ = interstitial_fills_ ? Load::kReady : Load::kNone;
  }
  if (showing_ != AdOverlay::Kind::kNone) {
    showing_left_ -= seconds;
    if (showing_left_ <= 0) Close();
  }
}

double AdNetwork::FullScreenRemaining() const {
  if (showing_ == AdOverlay::Kind::kNone) return std::numeric_limits<double>::infinity();
  return std::max(showing_left_, 0.0);
}

double AdNetwork::NextChangeIn() const {
  if (!queued_.empty()) return 0;
  double in = FullScreenRemaining();
  if (interstitial_ == Load::kLoading) in = std::min(in, std::max(load_left_, 0.0));
  return in;
}

void AdNetwork::DeliverQueued() {
  // Only what came before this frame; a handler's own ad notifies in a later one.
  const std::size_t count = queued_.size();
  for (std::size_t i = 0; i < count; ++i) Deliver(queued_[i]);
  queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(count));
}

void AdNetwork::Deliver(AdNotification notification) {
  std::deque<Handler>& handlers =
      notification == AdNotification::kInterstitialOpened ? opened_handlers_ : ended_handlers_;
  const std::size_t count = handlers.size();
  for (std::size_t i = 0; i < count; ++i) hooks_.invoke(*handlers[i].target, handlers[i].operation);
}

AdOverlay AdNetwork::overlay() const {
  return {showing_, showing_ == AdOverlay::Kind::kNone ? 0.0 : std::max(showing_left_, 0.0),
          banner_};
}

void AdNetwork::CloseInterstitial() {
  if (showing_ == AdOverlay::Kind::kInterstitial) Close();
}

}  // namespace outpost::engine
