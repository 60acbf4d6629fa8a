#include "engine/engine.h"

#include <algorithm>

namespace outpost::engine {

Engine::Engine(Scene& scene, Registry& registry, SaveStore& store, HostDevice& device,
               EngineOptions options)
    : scene_(scene),
      registry_(registry),
      device_(device),
      options_(options),
      ads_(options.ads,
           {[this] { return time_; },
            [this](Component& target, std::string_view operation) { Call(target, operation); },
            [this](bool showing) {
              ad_showing_ = showing;
              UpdatePaused();
            }}),
      own_record_(options_.purchase_record == nullptr ? std::make_unique<MemoryStore>() : nullptr),
      purchases_(options_.purchases, options_.purchases.store,
                 own_record_ ? *own_record_ : *options_.purchase_record,
                 {[this] { return time_; },
                  [this](bool up) {
                    sheet_up_ = up;
                    UpdatePaused();
                  }}),
      delivery_(purchases_, options_.purchases, registry,
                [this](Component& target, std::string_view operation) { Call(target, operation); }),
      own_settings_(options_.settings == nullptr ? std::make_unique<MemorySettings>() : nullptr),
      services_{store, *this, device,
                ads_,  *this, own_settings_ ? *own_settings_ : *options_.settings} {}

void Engine::Start() {
  for (const auto& entry : registry_.entries()) {
    entry->component->Attach(services_, entry->host);
  }
  scene_.set_time(0);
  for (const auto& entry : registry_.entries()) entry->component->Start();
  delivery_.DeliverUnacknowledged();
}

void Engine::Frame(double dt) {
  dt = std::clamp(dt, 0.0, kMaxFrameTime);
  if (paused_) {
    ads_.Advance(dt);
    purchases_.Advance(dt);
    return;
  }
  if (dt == run_dt_) {
    ++run_frames_;
  } else {
    run_start_ = time_;
    run_dt_ = dt;
    run_frames_ = 1;
  }
  time_ = run_start_ + static_cast<double>(run_frames_) * dt;
  frame_time_ = static_cast<float>(dt);
  ++frame_;
  scene_.set_time(time_);

  device_.BeginFrame();
  ads_.Advance(dt);
  ads_.DeliverQueued();
  purchases_.DeliverQueued();
  timed_.RunDue(time_, [this](Component& target, const OperationInfo& operation) {
    Call(target, operation);
  });
  for (const auto& entry : registry_.entries()) entry->component->Step();
  scene_.AdvanceClips(time_);
  scene_.StepScrolls(dt);
  if (watcher_ != nullptr) watcher_->AfterFrame();
}

double Engine::NextChangeAt() const {
  if (paused_ || scene_.InMotion()) return time_;
  double at = timed_.NextDue();
  // The platform's clocks run in seconds as game time does while the game is not paused.
  at = std::min(at, time_ + std::min(ads_.NextChangeIn(), purchases_.NextChangeIn()));
  for (const ChangeSource* source : change_sources_) {
    at = std::min(at, source->NextChangeAt(time_, frame_time_));
  }
  return at;
}

bool Engine::Tap(Node& node) {
  Button* button = node.button();
  if (button == nullptr || !button->interactable() || !node.Visible()) return false;
  if (watcher_ != nullptr) watcher_->BeforeTap(node);
  for (const Action& action : button->actions) {
    switch (action.kind) {
      case Action::Kind::kOperation:
        Call(*action.component, *action.operation);
        break;
      case Action::Kind::kShow:
        action.node->SetActive(true);
        break;
      case Action::Kind::kHide:
        action.node->SetActive(false);
        break;
      case Action::Kind::kPlay:
        action.node->animator()->Play(*action.clip);
        break;
      case Action::Kind::kBuy:
        purchases_.Buy(action.product);
        break;
    }
  }
  if (watcher_ != nullptr) watcher_->AfterTap(node);
  return true;
}

void Engine::Call(Component& component, const OperationInfo& operation) {
  operation.invoke(component, operation.arg);
}

void Engine::Call(Component& component, std::string_view operation) {
  if (const OperationInfo* info = Resolve(component, operation)) Call(component, *info);
}

void Engine::KeyDown(char key) {
  if (key == kResetKey && !options_.dev_mode) return;
  device_.QueueKey(key);
}

double Engine::PassTime(double seconds) {
  double left = seconds;
  while (paused_ && left > 0) {
    double step = std::min({left, ads_.FullScreenRemaining(), purchases_.sheet().remaining});
    ads_.Advance(step);
    purchases_.Advance(step);
    left -= step;
  }
  return seconds - left;
}

void Engine::SetPaused(bool paused) {
  app_paused_ = paused;
  UpdatePaused();
}

void Engine::UpdatePaused() {
  const bool paused = app_paused_ || ad_showing_ || sheet_up_;
  if (paused == paused_) return;
  paused_ = paused;
  for (const auto& entry : registry_.entries()) entry->component->OnPause(paused);
  if (watcher_ != nullptr) watcher_->Paused(paused);
}

const OperationInfo* Engine::Resolve(Component& component, std::string_view operation) {
  const ComponentEntry* entry = registry_.Find(component);
  const OperationInfo* info = entry == nullptr ? nullptr : entry->Operation(operation);
  if (info != nullptr) return info;
  std::string message =
      "no operation " + std::string(component.TypeName()) + "." + std::string(operation);
  if (options_.strict) throw ProgrammingError(message);
  if (reported_unknown_.insert(message).second) device_.DebugLog(message);
  return nullptr;
}

void Engine::CallOnce(Component& target, std::string_view operation, double delay) {
  if (const OperationInfo* info = Resolve(target, operation)) {
    timed_.Add(target, *info, time_ + delay, 0);
  }
}

void Engine::CallRepeating(Component& target, std::string_view operation, double first_delay,
                           double period) {
  if (const OperationInfo* info = Resolve(target, operation)) {
    timed_.Add(target, *info, time_ + first_delay, period);
  }
}

}  // namespace outpost::engine
