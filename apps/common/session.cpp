/*
 * Builds a session in one pass and hands it over only if the scene, ad and purchase settings are
 * all good. The components are registered first because the scene is loaded against that registry,
 * and the problems of the three are gathered before the work is given up. After that prices and
 * amounts are written into the labels, the caller's options are laid over the files' settings, and
 * the engine, effects and feedback are built in that order, as feedback refers to the other two.
 * The destructor unhooks the engine's watcher and releases the keys of the store, which lives on.
 */
#include "apps/common/session.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/hints/fixed_amounts.h"
#include "game/save/keys.h"

namespace outpost::app {

namespace {

// Scene texts name fixed amounts (an event's cost) as {$:N} or {RP:N}: they are written once,
// by the same amount rule and decimal mark as the live readouts beside them.
void FillSceneAmounts(engine::Node& node, char decimal_separator) {
  if (engine::Label* label = node.label();
      label != nullptr && label->text().find('{') != std::string::npos) {
    label->SetText(hints::FillAmounts(label->text(), decimal_separator));
  }
  for (engine::Node* child : node.children()) FillSceneAmounts(*child, decimal_separator);
}

}  // namespace

engine::RowCheck SavedRowCheck() {
  return [](std::string_view key, const engine::StoredValue& value) {
    const bool is_int = value.type == engine::StoredValue::Type::kInt;
    return save::WhyUnusable(key, is_int ? SaveType::kInt : SaveType::kFloat, value.i, value.f);
  };
}

std::unique_ptr<Session> Session::Create(const SessionOptions& options, engine::StagedStore& store,
                                         std::vector<engine::Problem>* problems) {
  // The constructor is private, so make_unique cannot reach it. From here an early return destroys
  // the half-built session, and the destructor has to cope with an engine that was never made.
  std::unique_ptr<Session> session(new Session(options.locale, store));
  session->components_ = std::make_unique<GameComponents>();
  for (Component* component : session->components_->All()) session->registry_.Add(*component);
  const std::filesystem::path purchases_file = engine::PurchaseSettingsFile(options.scene);
  engine::PurchaseConfigResult purchases = engine::LoadPurchaseConfig(purchases_file);
  std::vector<std::string> products;
  for (const engine::Product& p : purchases.config.products) products.push_back(p.id);
  engine::LoadResult loaded = engine::LoadScene(options.scene, session->registry_, products);
  engine::AdConfigResult ads = engine::LoadAdConfig(engine::AdSettingsFile(options.scene),
                                                    std::getenv(engine::kAppKeyVariable));
  // The bindings can be checked only when both sides loaded; what is found joins the purchase
  // problems ahead of the test below.
  if (loaded.ok() && purchases.ok()) {
    engine::CheckPurchaseBindings(purchases.config, purchases_file.string(), session->registry_,
                                  *loaded.scene, purchases.problems);
  }
  if (loaded.ok()) {
    // The game plays these by name; a scene without one would play nothing there.
    for (std::string_view name : Feedback::kEffects) {
      const auto& defined = loaded.scene->effects;
      if (std::none_of(defined.begin(), defined.end(),
                       [name](const auto& d) { return d.name == name; })) {
        loaded.problems.push_back(
            {options.scene.string(), "/effects",
             "the scene has no effect " + std::string(name) + ", which the game plays"});
      }
    }
  }
  if (!loaded.ok() || !ads.ok() || !purchases.ok()) {
    // With null the caller learns only that creation failed. Otherwise the old list is replaced,
    // with scene problems first, then ads, then purchases.
    if (problems != nullptr) {
      *problems = std::move(loaded.problems);
      problems->insert(problems->end(), ads.problems.begin(), ads.problems.end());
      problems->insert(problems->end(), purchases.problems.begin(), purchases.problems.end());
    }
    return nullptr;
  }
  // The prices are the store's: the scene's rows show them as the settings give them.
  for (const engine::Product& product : purchases.config.products) {
    for (std::size_t i = 0; i < engine::kStoreLanguages.size(); ++i) {
      // Label names and prices share the language's index; an empty name means there is no label
      // to fill for that language.
      if (product.price_labels[i].empty()) continue;
      loaded.scene->Find(product.price_labels[i])->label()->SetText(product.price[i]);
    }
  }
  // Each override must land before its settings are copied or moved into the engine's options, or
  // the engine would be built without it.
  options.ads.ApplyTo(ads.config.network);
  ads.config.network.seed = options.seed;
  engine::EngineOptions engine_options = options.engine;
  engine_options.ads = ads.config.network;
  options.purchases.ApplyTo(purchases.config.store);
  engine_options.purchases = std::move(purchases.config);
  engine_options.purchase_record = options.purchase_record;
  engine_options.settings = options.settings;
  // The key is the game's build setting; the game reads no files, so it is handed over here.
  session->components_->ads.app_key = ads.config.app_key;
  session->scene_ = std::move(loaded.scene);
  FillSceneAmounts(session->scene_->root(), session->device_.DecimalSeparator());
  engine::HostDevice& device = session->device_;
  store.RequireKeys(save::AllKeys(), engine_options.strict,
                    [&device](const std::string& line) { device.DebugLog(line); });
  session->engine_ = std::make_unique<engine::Engine>(*session->scene_, session->registry_, store,
                                                      session->device_, engine_options);
  session->effects_ = std::make_unique<engine::effects::Effects>(session->scene_->effects);
  session->feedback_ =
      std::make_unique<Feedback>(*session->engine_, *session->components_, session->audio_,
                                 *session->effects_, session->device_.DecimalSeparator());
  session->engine_->SetWatcher(session->feedback_.get());
  session->engine_->AddChangeSource(session->components_->countdown);
  session->engine_->AddChangeSource(*session->effects_);
  return session;
}

Session::~Session() {
  // feedback_ is declared after engine_ and so destroyed before it: without this the engine would
  // be left pointing at a watcher that is gone. There is no engine when Create gave up early.
  if (engine_ != nullptr) engine_->SetWatcher(nullptr);
  store_.ReleaseKeys();
}

}  // namespace outpost::app
