// One run of the game: its components, scene and engine over a save store that outlives it.
// Every front-end starts the game through this, so all of them wire it the same way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "apps/common/feedback.h"
#include "engine/ads/ad_settings.h"
#include "engine/audio/audio.h"
#include "engine/device.h"
#include "engine/effects/effects.h"
#include "engine/engine.h"
#include "engine/purchases/purchase_settings.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/scene_loader.h"
#include "engine/store/staged_store.h"
#include "game/game.h"

namespace outpost::app {

struct SessionOptions {
  std::filesystem::path scene;
  engine::LocaleInfo locale;
  engine::EngineOptions engine;
  /// Over the ad settings file beside the scene.
  engine::AdOverrides ads;
  /// Over the purchase settings file beside the scene.
  engine::PurchaseOverrides purchases;
  /// The app store's record of transactions, which outlives the session like the save; null
  /// keeps it in memory for the session alone.
  engine::StagedStore* purchase_record = nullptr;
  /// The player's settings, which outlive the session like the save; null keeps them in memory
  /// for the session alone.
  SettingsStore* settings = nullptr;
  std::uint64_t seed = 0;
};

/// The game's check of a saved row against its key table, for every store a front-end opens.
engine::RowCheck SavedRowCheck();

class Session {
 public:
  /// Loads the scene and the ad and purchase settings beside it (the application key from
  /// OUTPOST_AD_APP_KEY when that is set), wires the components and shows the products' prices
  /// in the scene; does not start them. Null with `problems` set when any of them is broken.
  /// While the session lives, the store takes writes to the game's own keys only (strict like
  /// the engine); the purchase record is not held to them.
  static std::unique_ptr<Session> Create(const SessionOptions& options, engine::StagedStore& store,
                                         std::vector<engine::Problem>* problems);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  engine::Engine& engine() { return *engine_; }
  engine::HostDevice& device() { return device_; }
  engine::Registry& registry() { return registry_; }
  engine::Scene& scene() { return *scene_; }
  GameComponents& components() { return *components_; }
  /// The game's sounds; a front-end that plays them gives it a sink.
  engine::audio::AudioService& audio() { return audio_; }
  /// The effects playing over the game, on its clock.
  engine::effects::Effects& effects() { return *effects_; }
  Feedback& feedback() { return *feedback_; }

 private:
  Session(engine::LocaleInfo locale, engine::StagedStore& store)
      : device_(std::move(locale)), store_(store) {}

  engine::HostDevice device_;
  engine::StagedStore& store_;
  std::unique_ptr<GameComponents> components_;
  engine::Registry registry_;
  std::unique_ptr<engine::Scene> scene_;
  std::unique_ptr<engine::Engine> engine_;
  engine::audio::AudioService audio_;
  std::unique_ptr<engine::effects::Effects> effects_;
  std::unique_ptr<Feedback> feedback_;
};

}  // namespace outpost::app
