#include "apps/common/play_input.h"

#include <cmath>
#include <string>

#include "apps/common/compose.h"

namespace outpost::app {

using engine::AdOverlay;
using engine::render::AdLayer;
using engine::render::HitTest;

PlayInput::PlayInput(Session& session, engine::render::Notice* notice)
    : session_(session), notice_(notice) {
  if (const engine::ComponentEntry* clicker =
          session.registry().Find(session.components().clicker)) {
    earning_ = clicker->Operation(kEarningOperation);
  }
}

bool PlayInput::Earns(const engine::Node* button) const {
  if (earning_ == nullptr || button == nullptr || button->button() == nullptr) return false;
  for (const engine::Action& action : button->button()->actions) {
    if (action.kind == engine::Action::Kind::kOperation && action.operation == earning_) {
      return true;
    }
  }
  return false;
}

void PlayInput::Release(const Press& press) {
  if (!Earns(press.button)) return;
  engine::effects::Effects& effects = session_.effects();
  const double now = session_.engine().time();
  if (effects.Stop(Feedback::kPress, press.button, now)) {
    const engine::render::Rect r = engine::render::CanvasRect(*press.button);
    effects.Play(Feedback::kSquash, {.x = r.x + r.w / 2, .y = r.y + r.h / 2, .on = press.button},
                 now);
  }
}

bool PlayInput::Down(std::int64_t pointer, float x, float y, double now) {
  const float cx = viewport_.ToCanvasX(x);
  const float cy = viewport_.ToCanvasY(y);
  // The store's sheet has the screen while it is up; only its own controls answer.
  if (engine::render::PurchaseLayer::Covers(session_.engine().purchases().sheet())) {
    return TapSheet(session_, viewport_, cx, cy);
  }
  engine::AdNetwork& ads = session_.engine().ads();
  const AdOverlay ad = ads.overlay();
  if (AdLayer::Covers(ad)) {
    // The ad has the whole screen; only its own close control answers.
    if (ad.kind == AdOverlay::Kind::kInterstitial && AdLayer::CloseButton(ad).Contains(cx, cy)) {
      ads.CloseInterstitial();
      return true;
    }
    return false;
  }
  if (notice_ != nullptr && notice_->Showing(now) &&
      engine::render::Notice::Box(viewport_).Contains(cx, cy)) {
    // A touch on the notice takes what it offers, puts it away and goes no further.
    notice_->Tap();
    return true;
  }
  Press* press = Find(pointer);
  if (press == nullptr) {
    // A pointer the system never let go of keeps its place; a new one goes last.
    if (count_ == presses_.size()) return false;
    press = &presses_[count_++];
  } else {
    Release(*press);
  }
  engine::Node* button = HitTest(session_.scene(), cx, cy);
  *press = {pointer, button, cx, cy, cx, cy, now, button != nullptr};
  if (Earns(button)) {
    // The button gives under the finger, and holds there until it lets go.
    session_.effects().Play(Feedback::kPress, {.on = button}, session_.engine().time());
  }
  press->scroll = engine::render::ScrollAt(session_.scene(), cx, cy);
  if (press->scroll != nullptr) {
    engine::ScrollMotion& motion = *press->scroll->Scroller();
    if (motion.gliding() || motion.dragging()) {
      // A touch on a list in flight catches it where it is; that is all it does.
      motion.Grab();
      press->dragging = true;
      press->button = nullptr;
      press->on_button = false;
      session_.scene().Touch();
    }
  }
  return UpdateLook();
}

bool PlayInput::Move(std::int64_t pointer, float x, float y) {
  Press* press = Find(pointer);
  if (press == nullptr) return false;
  const float last_y = press->y;
  press->x = viewport_.ToCanvasX(x);
  press->y = viewport_.ToCanvasY(y);
  if (press->scroll != nullptr && !press->dragging &&
      std::abs(press->y - press->start_y) > kDragThreshold) {
    // Far enough to be a drag: the press lets go of its button, and the list follows from here.
    // It takes at once the travel past the threshold, however far this one move went, so that
    // the content stays under the finger; a list another finger holds already follows that one.
    const bool held = HeldByAnother(*press);
    Release(*press);
    press->dragging = true;
    press->button = nullptr;
    press->on_button = false;
    engine::ScrollMotion& motion = *press->scroll->Scroller();
    motion.Grab();
    if (!held) {
      const float travel = press->y - press->start_y;
      motion.Drag(travel - std::copysign(kDragThreshold, travel));
      session_.scene().Touch();
    }
  } else if (press->dragging && NewestOn(*press)) {
    // With two fingers on one list, the later one moves it, so it does not go twice as fast.
    press->scroll->Scroller()->Drag(press->y - last_y);
    session_.scene().Touch();
  }
  if (press->button != nullptr) {
    press->on_button = HitTest(session_.scene(), press->x, press->y) == press->button;
  }
  return UpdateLook() || press->dragging;
}

bool PlayInput::Up(std::int64_t pointer, float x, float y, double now) {
  Press* press = Find(pointer);
  if (press == nullptr) return false;
  engine::Node* button = press->button;
  LetGo(*press);
  Remove(*press);
  const bool look_changed = UpdateLook();
  const float cx = viewport_.ToCanvasX(x);
  const float cy = viewport_.ToCanvasY(y);
  // An ad or the store's sheet that came up while the finger was down has the screen now; and a
  // press that slid off its button is taken back.
  const bool covered = AdLayer::Covers(session_.engine().ads().overlay()) ||
                       engine::render::PurchaseLayer::Covers(session_.engine().purchases().sheet());
  const bool tapped = button != nullptr && !covered &&
                      HitTest(session_.scene(), cx, cy) == button && Tap(*button, cx, cy, now);
  return look_changed || tapped;
}

bool PlayInput::Cancel(std::int64_t pointer) {
  Press* press = Find(pointer);
  if (press == nullptr) return false;
  LetGo(*press);
  Remove(*press);
  return UpdateLook();
}

bool PlayInput::CancelAll() {
  const bool any = count_ > 0;
  for (std::size_t i = 0; i < count_; ++i) {
    LetGo(presses_[i]);
    Release(presses_[i]);
  }
  count_ = 0;
  UpdateLook();
  return any;
}

bool PlayInput::Wheel(float x, float y, float canvas_dy) {
  if (AdLayer::Covers(session_.engine().ads().overlay()) ||
      engine::render::PurchaseLayer::Covers(session_.engine().purchases().sheet())) {
    return false;
  }
  engine::Node* list =
      engine::render::ScrollAt(session_.scene(), viewport_.ToCanvasX(x), viewport_.ToCanvasY(y));
  if (list == nullptr) return false;
  // Even at an end the indicator comes up, so the wheel's turn is seen to have landed.
  list->Scroller()->Wheel(canvas_dy);
  session_.scene().Touch();
  return true;
}

bool PlayInput::NewestOn(const Press& press) const {
  const auto at = static_cast<std::size_t>(&press - presses_.data());
  for (std::size_t i = at + 1; i < count_; ++i) {
    if (presses_[i].dragging && presses_[i].scroll == press.scroll) return false;
  }
  return true;
}

bool PlayInput::HeldByAnother(const Press& press) const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (&presses_[i] != &press && presses_[i].dragging && presses_[i].scroll == press.scroll) {
      return true;
    }
  }
  return false;
}

void PlayInput::LetGo(Press& press) {
  if (!press.dragging) return;
  press.dragging = false;
  // Another finger may still hold the same list.
  if (HeldByAnother(press)) return;
  press.scroll->Scroller()->Release();
  session_.scene().Touch();
}

bool PlayInput::Tap(engine::Node& button, double now) {
  const engine::render::Rect r = engine::render::CanvasRect(button);
  return Tap(button, r.x + r.w / 2, r.y + r.h / 2, now);
}

bool PlayInput::Tap(engine::Node& button, float canvas_x, float canvas_y, double) {
  session_.feedback().TapAt(canvas_x, canvas_y);
  return session_.engine().Tap(button);
}

PlayInput::Press* PlayInput::Find(std::int64_t pointer) {
  for (std::size_t i = 0; i < count_; ++i) {
    if (presses_[i].pointer == pointer) return &presses_[i];
  }
  return nullptr;
}

void PlayInput::Remove(Press& press) {
  Release(press);
  const auto at = static_cast<std::size_t>(&press - presses_.data());
  for (std::size_t i = at; i + 1 < count_; ++i) presses_[i] = presses_[i + 1];
  --count_;
}

bool PlayInput::UpdateLook() {
  const engine::Node* pressed = nullptr;
  for (std::size_t i = count_; i-- > 0;) {
    if (presses_[i].on_button) {
      pressed = presses_[i].button;
      break;
    }
  }
  const bool changed = pressed != look_.pressed;
  look_.pressed = pressed;
  return changed;
}

}  // namespace outpost::app
