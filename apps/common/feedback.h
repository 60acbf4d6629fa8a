// What the player hears around the rules: it watches the game through the engine (taps,
// frames, pauses), tells from the rules' fields what just happened, and asks the audio service
// for the sound that goes with it. It only reads the game: no rule's field, saved key or scene
// object is written here.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "game/game.h"

namespace outpost::app {

class Feedback final : public engine::EngineWatcher {
 public:
  /// The operation whose buttons earn the tap's cash.
  static constexpr std::string_view kEarningOperation = "CLICK";

  Feedback(engine::Engine& engine, GameComponents& game, engine::audio::AudioService& audio);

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

  engine::Engine& engine_;
  GameComponents& game_;
  engine::audio::AudioService& audio_;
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
};

}  // namespace outpost::app
