#include "apps/common/session.h"

namespace outpost::app {

std::unique_ptr<Session> Session::Create(const SessionOptions& options, SaveStore& store,
                                         std::vector<engine::Problem>* problems) {
  std::unique_ptr<Session> session(new Session(options.locale));
  session->components_ = std::make_unique<GameComponents>();
  for (Component* component : session->components_->All()) session->registry_.Add(*component);
  engine::LoadResult loaded = engine::LoadScene(options.scene, session->registry_);
  if (!loaded.ok()) {
    if (problems != nullptr) *problems = std::move(loaded.problems);
    return nullptr;
  }
  session->scene_ = std::move(loaded.scene);
  session->engine_ = std::make_unique<engine::Engine>(*session->scene_, session->registry_, store,
                                                      session->device_, options.engine);
  return session;
}

}  // namespace outpost::app
