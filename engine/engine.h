// The frame loop: input, then due timed calls, then every component's step, then clips. The
// engine owns the ad network and the app store; while a full-screen ad or the store's sheet is
// up the game is paused, as on a phone.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/device.h"
#include "engine/programming_error.h"
#include "engine/purchases/delivery.h"
#include "engine/purchases/test_store.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings/settings_store.h"
#include "engine/timed_calls.h"
#include "platform/change_source.h"

namespace outpost::engine {

/// What our own parts around the rules (sounds, effects) watch the game through; each call
/// comes after the game has seen the event, and a watcher only reads the game.
class EngineWatcher {
 public:
  virtual ~EngineWatcher() = default;
  /// A tap the button takes, before and after its actions run.
  virtual void BeforeTap(Node& button) = 0;
  virtual void AfterTap(Node& button) = 0;
  virtual void AfterFrame() = 0;
  virtual void Paused(bool paused) = 0;
};

struct EngineOptions {
  /// Lets the debug reset key reach the game.
  bool dev_mode = false;
  /// Unknown operation names throw (tests, the headless runner) instead of being logged once.
  bool strict = true;
  AdSettings ads = {};
  /// The products on sale and how the store answers.
  PurchaseConfig purchases = {};
  /// The store's own record of transactions, apart from the save; null keeps it in memory for
  /// as long as the engine lives.
  StagedStore* purchase_record = nullptr;
  /// The player's settings, which outlive the engine; null keeps them in memory for as long as
  /// the engine lives.
  SettingsStore* settings = nullptr;
};

class Engine final : public Scheduler, public FrameClock {
 public:
  /// A stall is not turned into a burst of catch-up.
  static constexpr double kMaxFrameTime = 1.0 / 3.0;

  Engine(Scene& scene, Registry& registry, SaveStore& store, HostDevice& device,
         EngineOptions options);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// Wires the components to the platform and runs every start-up, at time 0; then delivers
  /// the purchases that a killed game did not.
  void Start();
  /// One frame of `dt` seconds (capped). While paused no frame runs and the time passes for the
  /// ad network and the store alone.
  void Frame(double dt);
  /// While paused, lets up to `seconds` pass for the ad network and the store alone; stops early
  /// when the game resumes because a full-screen ad or the sheet closed. Returns the seconds that
  /// passed.
  double PassTime(double seconds);

  /// Runs the button's actions in order, unless it is hidden or switched off.
  bool Tap(Node& node);
  void Call(Component& component, const OperationInfo& operation);
  /// Runs an operation by name; unknown names are a programming error.
  void Call(Component& component, std::string_view operation);
  /// The key goes down in the next frame.
  void KeyDown(char key);
  /// The app is paused or resumed.
  void SetPaused(bool paused);
  void Deliver(AdNotification notification) { ads_.Deliver(notification); }
  /// Null for none; the watcher outlives the engine or is taken away first.
  void SetWatcher(EngineWatcher* watcher) { watcher_ = watcher; }
  /// Every part that changes the picture by itself as game time passes (the event's countdown,
  /// effects while they play) is added here, once, and outlives the engine: a front-end at rest
  /// sleeps until NextChangeAt, so a part missing from here shows its changes late.
  void AddChangeSource(const ChangeSource& source) { change_sources_.push_back(&source); }
  /// The earliest game time at which the game may change what is drawn with no input: the next
  /// timed call; this frame's while paused behind a full-screen ad or the sheet, while a clip
  /// plays or a list moves, or while notifications wait; the ad network's and the store's own
  /// clocks; and every change source's answer. The bars' creep is the draw list's to tell
  /// (DrawList::NextChangeAt). A front-end that sleeps till then still runs every frame on the
  /// way, before any input it got meanwhile, so the rules see the same frames as without sleep.
  double NextChangeAt() const;

  /// The app is paused, or a full-screen ad or the store's sheet is up.
  bool paused() const { return paused_; }
  double time() const { return time_; }
  std::uint64_t frame() const { return frame_; }
  const TimedCalls& timed_calls() const { return timed_; }
  AdNetwork& ads() { return ads_; }
  TestStore& purchases() { return purchases_; }
  Scene& scene() { return scene_; }
  Registry& registry() { return registry_; }
  const EngineOptions& options() const { return options_; }

  // Scheduler
  void CallOnce(Component& target, std::string_view operation, double delay) override;
  void CallRepeating(Component& target, std::string_view operation, double first_delay,
                     double period) override;
  // FrameClock
  float FrameTime() const override { return frame_time_; }

 private:
  const OperationInfo* Resolve(Component& component, std::string_view operation);
  /// Tells the components when the game stops or goes on, whichever of the two paused it.
  void UpdatePaused();

  Scene& scene_;
  Registry& registry_;
  HostDevice& device_;
  EngineOptions options_;
  AdNetwork ads_;
  std::unique_ptr<MemoryStore> own_record_;
  TestStore purchases_;
  PurchaseDelivery delivery_;
  std::unique_ptr<MemorySettings> own_settings_;
  Services services_;
  TimedCalls timed_;
  std::set<std::string, std::less<>> reported_unknown_;
  EngineWatcher* watcher_ = nullptr;
  std::vector<const ChangeSource*> change_sources_;

  double time_ = 0;
  float frame_time_ = 0;
  std::uint64_t frame_ = 0;
  bool app_paused_ = false;
  bool ad_showing_ = false;
  bool sheet_up_ = false;
  bool paused_ = false;
  // Game time after k frames of a fixed dt is exactly k * dt, not a drifting sum.
  double run_start_ = 0;
  double run_dt_ = -1;
  std::uint64_t run_frames_ = 0;
};

}  // namespace outpost::engine
