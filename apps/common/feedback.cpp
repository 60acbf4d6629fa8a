/*
 * Works out what just happened in the game by comparing snapshots of the balances and rates, then
 * plays the matching sound and effects. BeforeTap and AfterTap bracket a tap and compare against
 * before_; AfterFrame compares against last_ to catch gains that no tap made. AfterTap also moves
 * last_ forward, so the next frame does not announce the same gain again. Whichever of BeforeTap
 * and AfterFrame comes first primes the state, so values present at the start count as old.
 */
#include "apps/common/feedback.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "apps/common/compose.h"
#include "engine/render/draw_list.h"

namespace outpost::app {

namespace {

using engine::audio::Sound;

// The clip the gift/video panel slides in with; its other clip sends it away.
constexpr std::string_view kOfferPanelIn = "ADS_PANEL_LEFT";

// FNV-1a: each byte is xored in before the multiply, so the order of the bytes matters. The
// unsigned product wraps around by design.
void Mix(std::uint64_t& hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ULL;
  }
}

bool Runs(const engine::Button& button, std::string_view operation) {
  for (const engine::Action& action : button.actions) {
    // The kind is tested first because the operation is read just for actions of that kind.
    if (action.kind == engine::Action::Kind::kOperation && action.operation->name == operation) {
      return true;
    }
  }
  return false;
}

// A button that asks a rule for something (a buy, a launch, a claim), other than the earning
// tap; moving between panels and switching language are never refused, so never a "no".
bool Asks(const engine::Button& button, std::string_view earning) {
  for (const engine::Action& action : button.actions) {
    if (action.kind != engine::Action::Kind::kOperation || action.operation->name == earning) {
      continue;
    }
    // The component's type decides: a button whose operations all belong to Anim or Language gives
    // false, and AfterTap then stays silent.
    const std::string_view type = action.component->TypeName();
    if (type != Anim::kTypeName && type != Language::kTypeName) return true;
  }
  return false;
}

// An amount rose by more than the second's income can add: something was given.
bool RoseBeyond(float before, float after, float income) {
  // With an income of 50, a rise from 1000 to 1050 is within the limit of about 50.5 and one to
  // 1060 is beyond it. The 1% and the small constant absorb float rounding, the latter also when
  // income is zero.
  return after - before > income * 1.01f + 1e-6f;
}

}  // namespace

Feedback::Feedback(engine::Engine& engine, GameComponents& game, engine::audio::AudioService& audio,
                   engine::effects::Effects& effects, char decimal_separator)
    : engine_(engine),
      game_(game),
      audio_(audio),
      effects_(effects),
      decimal_separator_(decimal_separator) {
  // The cast relies on these UI objects being scene nodes. The false and 0 are placeholders until
  // Prime runs OfferArrived, which records the real state.
  auto watch = [this](UiObject* object) {
    if (object == nullptr) return;
    const auto* node = static_cast<const engine::Node*>(object);
    offers_.push_back({node, false, node->animator(), 0});
  };
  for (UiObject* offer : game_.event.OFFERS) watch(offer);
  watch(game_.clicker.ADS_PANEL);
  const Clicker& c = game_.clicker;
  cash_ = Showing(c.CASH_TEXT);
  rp_ = Showing(c.RP_TEXT);
  cash_sec_ = Showing(c.CASH_SEC_TEXT);
  rp_sec_ = Showing(c.RP_SEC_TEXT);
}

const engine::Node* Feedback::Showing(const TextLabel* label) const {
  if (label == nullptr) return nullptr;
  // Labels are matched by address among the scene's named nodes. One that is not found gives null,
  // which the effects below treat as a readout to skip.
  for (const engine::Node* node : engine_.scene().named()) {
    if (node->label() == label) return node;
  }
  return nullptr;
}

void Feedback::Effect(std::string_view name, const engine::effects::Request& request) {
  effects_.Play(name, request, engine_.time());
}

void Feedback::Earned(engine::Node& button, float x, float y) {
  const engine::render::Rect r = engine::render::CanvasRect(button);
  Effect(kSquash, {.x = r.x + r.w / 2, .y = r.y + r.h / 2, .on = &button});
  Effect(kTapBurst, {.x = x, .y = y});
  // What the tap earned, read after it, as the cash label shows it.
  const std::string amount = TapAmountText(game_.clicker.CASH_CLICK, decimal_separator_);
  if (amount.empty()) return;
  // It rises from the finger but never over the balances.
  float ceiling = 0;
  // Canvas y grows downwards, so the largest bottom edge is the lowest one: readouts ending at 120
  // and 180 give a ceiling of 180.
  for (const engine::Node* readout : {cash_, rp_, cash_sec_, rp_sec_}) {
    if (readout == nullptr) continue;
    const engine::render::Rect b = engine::render::CanvasRect(*readout);
    ceiling = std::max(ceiling, b.y + b.h);
  }
  Effect(kTapAmount, {.x = x, .y = y, .text = amount, .ceiling = ceiling});
}

void Feedback::Spent(engine::Node& button, const Purse& before, const Purse& now) {
  const auto flash = [this](const engine::Node* node) {
    if (node == nullptr) return;
    const engine::render::Rect r = engine::render::CanvasRect(*node);
    Effect(kFlash, {.x = r.x + r.w / 2, .y = r.y + r.h / 2, .on = node});
  };
  flash(&button);
  // A balance flashes just when it fell, so a price in one currency leaves the other readout
  // still.
  if (now.cash < before.cash) flash(cash_);
  if (now.rp < before.rp) flash(rp_);
}

void Feedback::Rewarded(float x, float y, const Purse& before, const Purse& now) {
  Effect(kCelebration, {.x = x, .y = y});
  // The first of what rose, as the amount flies to its readout.
  float amount = 0;
  const engine::Node* to = nullptr;
  // One amount flies at most, in the order cash, rp, cash_sec, rp_sec: a gift of 500 cash and 3 rp
  // shows the 500.
  if (now.cash > before.cash) {
    amount = now.cash - before.cash;
    to = cash_;
  } else if (now.rp > before.rp) {
    amount = now.rp - before.rp;
    to = rp_;
  } else if (now.cash_sec > before.cash_sec) {
    amount = now.cash_sec - before.cash_sec;
    to = cash_sec_;
  } else if (now.rp_sec > before.rp_sec) {
    amount = now.rp_sec - before.rp_sec;
    to = rp_sec_;
  }
  // Null when nothing rose or the readout was not found in the scene; the celebration has already
  // been started either way.
  if (to == nullptr) return;
  const std::string text = TapAmountText(amount, decimal_separator_);
  if (text.empty()) return;
  const engine::render::Rect r = engine::render::CanvasRect(*to);
  Effect(kRewardFlight,
         {.x = x, .y = y, .to_x = r.x + r.w / 2, .to_y = r.y + r.h / 2, .text = text});
}

void Feedback::Prime() {
  primed_ = true;
  last_ = Read();
  // Called for its side effect: it records which panels are visible and how many clips have
  // started, so offers already on screen are not announced. The result is dropped on purpose.
  OfferArrived();
}

Feedback::Purse Feedback::Read() const {
  const Clicker& c = game_.clicker;
  return {c.CASH, c.RP, c.CASH_SEC, c.RP_SEC, game_.event.TIMER_STOP};
}

// Hashes values field by field, sized by type, and text by its characters rather than its address.
// Two results are meaningful only when compared with each other, as AfterTap does with the one
// from BeforeTap.
std::uint64_t Feedback::Fingerprint() const {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const auto& entry : engine_.registry().entries()) {
    for (const FieldInfo& field : entry->schema.fields()) {
      switch (field.type) {
        case FieldType::kInt:
          Mix(hash, field.address, sizeof(std::int32_t));
          break;
        case FieldType::kFloat:
          Mix(hash, field.address, sizeof(float));
          break;
        case FieldType::kBool:
          Mix(hash, field.address, sizeof(bool));
          break;
        case FieldType::kText: {
          const auto& text = *static_cast<const std::string*>(field.address);
          Mix(hash, text.data(), text.size());
          break;
        }
        default:
          break;
      }
    }
  }
  for (const engine::Node* node : engine_.scene().named()) {
    const bool active = node->active();
    Mix(hash, &active, sizeof active);
    if (const engine::Animator* animator = node->animator()) {
      // The count of started clips shows that a tap set an animation going even if no field or
      // active flag changed.
      const std::size_t started = animator->started();
      Mix(hash, &started, sizeof started);
    }
  }
  return hash;
}

void Feedback::Play(Sound sound) {
  audio_.Play(sound, engine_.time());
}

void Feedback::BeforeTap(engine::Node& button) {
  if (!primed_) Prime();
  before_ = Read();
  // The hash walks every component and named node, so it is taken just for buttons where AfterTap
  // may need it to recognise a refusal.
  if (Asks(*button.button(), kEarningOperation)) fingerprint_ = Fingerprint();
}

void Feedback::AfterTap(engine::Node& button) {
  const engine::Button& b = *button.button();
  const Purse now = Read();
  last_ = now;
  const engine::render::Rect r = engine::render::CanvasRect(button);
  const std::array<float, 2> at = tap_at_.value_or(std::array{r.x + r.w / 2, r.y + r.h / 2});
  // The point serves one tap; left in place, it would misplace the next tap that comes without
  // one.
  tap_at_.reset();
  if (Runs(b, kEarningOperation)) {
    Play(Sound::kTap);
    Earned(button, at[0], at[1]);
    return;
  }
  if (!Asks(b, kEarningOperation)) return;
  // Spending is tested before gains, because a purchase often raises a rate too: cash 100 to 40
  // with cash_sec 2 to 3 is a purchase, not a reward.
  if (now.cash < before_.cash || now.rp < before_.rp) {
    Play(Sound::kPurchase);
    Spent(button, before_, now);
  } else if (now.cash > before_.cash || now.rp > before_.rp || now.cash_sec > before_.cash_sec ||
             now.rp_sec > before_.rp_sec) {
    Play(Sound::kReward);
    Rewarded(at[0], at[1], before_, now);
  } else if (Fingerprint() == fingerprint_) {
    Play(Sound::kNo);
  }
}

bool Feedback::OfferArrived() {
  bool arrived = false;
  // The loop runs to the end even after a hit, so that every panel's record stays current and none
  // is reported late.
  for (Watched& w : offers_) {
    const bool visible = w.node->Visible();
    if (visible && !w.visible && w.animator == nullptr) arrived = true;
    w.visible = visible;
    // A panel with an animator arrives when a new clip has started and it is the slide-in one.
    // Becoming visible is not enough, as that test is for panels without an animator.
    if (w.animator != nullptr && w.animator->started() != w.clips) {
      w.clips = w.animator->started();
      if (visible && w.animator->last() == kOfferPanelIn) arrived = true;
    }
  }
  return arrived;
}

void Feedback::AfterFrame() {
  // A point given for a tap that no button took.
  tap_at_.reset();
  // What start-up loaded from the save was not given by anyone.
  if (!primed_) {
    Prime();
    return;
  }
  const Purse now = Read();
  // The timer's stop is noticed on the one frame where it leaves zero, and it takes precedence
  // over a reward in that frame.
  if (now.timer_stop != 0 && last_.timer_stop == 0) {
    Play(Sound::kEventEnd);
  } else if (RoseBeyond(last_.cash, now.cash, last_.cash_sec) ||
             RoseBeyond(last_.rp, now.rp, last_.rp_sec) || now.cash_sec > last_.cash_sec ||
             now.rp_sec > last_.rp_sec) {
    Play(Sound::kReward);
    // Given by no tap (a video's pay): it lands in the middle of the screen.
    const engine::Scene& scene = engine_.scene();
    Rewarded(scene.canvas_width / 2, scene.canvas_height / 2, last_, now);
  }
  if (OfferArrived()) Play(Sound::kOffer);
  // Moved forward last, since the comparisons above need the previous frame's values, including
  // its income.
  last_ = now;
  audio_.Rest();
}

void Feedback::Paused(bool paused) {
  audio_.SetSilenced(paused);
}

}  // namespace outpost::app
