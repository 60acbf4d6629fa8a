#include "apps/common/session.h"

#include <cstdlib>

#include "game/save/keys.h"

namespace outpost::app {

engine::RowCheck SavedRowCheck() {
  return [](std::string_view key, const engine::StoredValue& value) {
    const bool is_int = value.type == engine::StoredValue::Type::kInt;
    return save::WhyUnusable(key, is_int ? SaveType::kInt : SaveType::kFloat, value.i, value.f);
  };
}

std::unique_ptr<Session> Session::Create(const SessionOptions& options, engine::StagedStore& store,
                                         std::vector<engine::Problem>* problems) {
  std::unique_ptr<Session> session(new Session(options.locale, store));
  session->components_ = std::make_unique<GameComponents>();
  for (Component* component : session->components_->All()) session->registry_.Add(*component);
  engine::LoadResult loaded = engine::LoadScene(options.scene, session->registry_);
  engine::AdConfigResult ads = engine::LoadAdConfig(engine::AdSettingsFile(options.scene),
                                                    std::getenv(engine::kAppKeyVariable));
  if (!loaded.ok() || !ads.ok()) {
    if (problems != nullptr) {
      *problems = std::move(loaded.problems);
      problems->insert(problems->end(), ads.problems.begin(), ads.problems.end());
    }
    return nullptr;
  }
  options.ads.ApplyTo(ads.config.network);
  ads.config.network.seed = options.seed;
  engine::EngineOptions engine_options = options.engine;
  engine_options.ads = ads.config.network;
  // The key is the game's build setting; the game reads no files, so it is handed over here.
  session->components_->ads.app_key = ads.config.app_key;
  session->scene_ = std::move(loaded.scene);
  engine::HostDevice& device = session->device_;
  store.RequireKeys(save::AllKeys(), engine_options.strict,
                    [&device](const std::string& line) { device.DebugLog(line); });
  session->engine_ = std::make_unique<engine::Engine>(*session->scene_, session->registry_, store,
                                                      session->device_, engine_options);
  session->feedback_ =
      std::make_unique<Feedback>(*session->engine_, *session->components_, session->audio_);
  session->engine_->SetWatcher(session->feedback_.get());
  return session;
}

Session::~Session() {
  if (engine_ != nullptr) engine_->SetWatcher(nullptr);
  store_.ReleaseKeys();
}

}  // namespace outpost::app
