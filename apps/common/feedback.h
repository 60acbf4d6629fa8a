// What the player hears and sees around the rules: it watches the game through the engine (taps,
// frames, pauses), tells from the rules' fields what just happened, and asks the audio service
// for the sound and the effects for the picture that go with it. It only reads the game: no
// rule's field, saved key or scene object is written here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/effects/effects.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "game/game.h"

namespace outpost::app {

class Feedback final : public engine::EngineWatcher {
 public:
  /// The operation whose buttons earn the tap's cash.
  static constexpr std::string_view kEarningOperation = "CLICK";
  // The effects it plays, which the scene defines.
  static constexpr std::string_view kPress = "TAP_PRESS";
  static constexpr std::string_view kSquash = "TAP_SQUASH";
  static constexpr std::string_view kTapBurst = "TAP_BURST";
  static constexpr std::string_view kTapAmount = "TAP_AMOUNT";
  static constexpr std::string_view kFlash = "PURCHASE_FLASH";
  static constexpr std::string_view kCelebration = "CELEBRATION";
  static constexpr std::string_view kRewardFlight = "REWARD_FLIGHT";
  static constexpr std::array<std::string_view, 7> kEffects = {
      kPress, kSquash, kTapBurst, kTapAmount, kFlash, kCelebration, kRewardFlight};

  Feedback(engine::Engine& engine, GameComponents& game, engine::audio::AudioService& audio,
           engine::effects::Effects& effects, char decimal_separator);

  /// Where on the canvas the next tap lands (a finger's point); without it, a tap lands on the
  /// button's centre.
  void TapAt(float canvas_x, float canvas_y) { tap_at_ = {canvas_x, canvas_y}; }

  void BeforeTap(engine::Node& button) override;
  void AfterTap(engine::Node& button) override;
  void AfterFrame() override;
  void Paused(bool paused) override;

 private:
  struct Purse {
    float cash = 0, rp = 0, cash_sec = 0, rp_sec = 0;
    std::int32_t timer_stop = 0;
  };
  Purse Read() const;
  /// Takes the game as it stands as the starting point.
  void Prime();
  /// Everything a tap could change that a player would see: the components' fields, which
  /// objects are on and which clips have started.
  std::uint64_t Fingerprint() const;
  void Play(engine::audio::Sound sound);
  /// An offer panel starts sliding in or an event offer comes on.
  bool OfferArrived();
  /// The scene object that shows a label of the rules', or null.
  const engine::Node* Showing(const TextLabel* label) const;
  void Effect(std::string_view name, const engine::effects::Request& request);
  /// A tap that earned: the button squashes, coins burst and the amount rises from the finger.
  void Earned(engine::Node& button, float x, float y);
  /// What a purchase spent flashes: the row or button bought from and the balance.
  void Spent(engine::Node& button, const Purse& before, const Purse& now);
  /// A burst at (x, y), and the amount flying from there to the readout it raised.
  void Rewarded(float x, float y, const Purse& before, const Purse& now);

  engine::Engine& engine_;
  GameComponents& game_;
  engine::audio::AudioService& audio_;
  engine::effects::Effects& effects_;
  char decimal_separator_;
  std::optional<std::array<float, 2>> tap_at_;
  Purse before_;
  Purse last_;
  std::uint64_t fingerprint_ = 0;
  bool primed_ = false;
  // The panels offers arrive on, with what was last seen of them.
  struct Watched {
    const engine::Node* node = nullptr;
    bool visible = false;
    const engine::Animator* animator = nullptr;
    std::size_t clips = 0;
  };
  std::vector<Watched> offers_;
  // The readouts of the balances and rates.
  const engine::Node* cash_ = nullptr;
  const engine::Node* rp_ = nullptr;
  const engine::Node* cash_sec_ = nullptr;
  const engine::Node* rp_sec_ = nullptr;
};

}  // namespace outpost::app
