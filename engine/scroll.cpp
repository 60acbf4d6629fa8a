#include "engine/scroll.h"

#include <algorithm>
#include <cmath>

namespace outpost::engine {

namespace {

// The finger's speed is smoothed over about this long (seconds), so one jerky frame before the
// lift does not decide the flick.
constexpr double kSpeedSmoothing = 0.05;
// No flick is faster than this (canvas units a second).
constexpr float kMaxSpeed = 9000;
// Past an end the content follows the finger at this rate at first, then less and less.
constexpr float kBandStiffness = 0.55f;
// Closer than this to the end and slower than kRestSpeed, a bounce has settled.
constexpr float kSettled = 0.5f;

}  // namespace

void ScrollMotion::SetExtent(float max, float frame) {
  max_ = std::isfinite(max) ? std::max(0.0f, max) : 0.0f;
  frame_ = std::isfinite(frame) ? std::max(0.0f, frame) : 0.0f;
  out_of_range_ = offset_ < 0 || offset_ > max_;
}

// Past an end the offset grows ever slower with the finger's travel and never goes beyond a
// frame's height: (1 - 1 / (d c / h + 1)) h for a travel d past the end.
float ScrollMotion::Band(float raw) const {
  const float h = std::max(frame_, 1.0f);
  auto stretch = [&](float d) { return (1 - 1 / (d * kBandStiffness / h + 1)) * h; };
  if (raw < 0) return -stretch(-raw);
  if (raw > max_) return max_ + stretch(raw - max_);
  return raw;
}

void ScrollMotion::Grab() {
  dragging_ = true;
  velocity_ = 0;
  pending_ = 0;
  // Where the finger would have the content unbanded, so that a grab during a bounce does not
  // jump: the inverse of Band.
  const float h = std::max(frame_, 1.0f);
  auto unstretch = [&](float s) {
    const float clamped = std::min(s, h * 0.999f);
    return (1 / (1 - clamped / h) - 1) * h / kBandStiffness;
  };
  if (offset_ < 0) {
    raw_ = -unstretch(-offset_);
  } else if (offset_ > max_) {
    raw_ = max_ + unstretch(offset_ - max_);
  } else {
    raw_ = offset_;
  }
}

void ScrollMotion::Drag(float dy) {
  if (!dragging_ || !std::isfinite(dy)) return;
  raw_ -= dy;
  pending_ -= dy;
  offset_ = Band(raw_);
  out_of_range_ = offset_ < 0 || offset_ > max_;
}

void ScrollMotion::Release() {
  if (!dragging_) return;
  dragging_ = false;
  pending_ = 0;
  // Flung out past an end, the content goes no further: it springs back from where it is.
  if (out_of_range_) velocity_ = 0;
}

void ScrollMotion::Wheel(float dy) {
  if (!std::isfinite(dy) || dragging_) return;
  velocity_ = 0;
  offset_ = std::clamp(offset_ + dy, 0.0f, max_);
  out_of_range_ = false;
  linger_ = kIndicatorLinger;
}

void ScrollMotion::JumpTo(float offset) {
  if (!std::isfinite(offset)) return;
  dragging_ = false;
  velocity_ = 0;
  offset_ = std::clamp(offset, 0.0f, max_);
  out_of_range_ = false;
}

void ScrollMotion::Fling(float velocity) {
  if (!std::isfinite(velocity)) return;
  velocity_ = std::clamp(velocity, -kMaxSpeed, kMaxSpeed);
  if (std::abs(velocity_) < kRestSpeed) velocity_ = 0;
  linger_ = kIndicatorLinger;
}

bool ScrollMotion::Step(double dt) {
  if (!(dt > 0)) return false;
  const float before = offset_;
  const bool shown = indicator_shown();
  if (dragging_) {
    // The finger's speed over the last steps, weighted by time so a frame rate does not change it.
    const double weight = 1 - std::exp(-dt / kSpeedSmoothing);
    const double now = static_cast<double>(pending_) / dt;
    velocity_ =
        std::clamp(static_cast<float>(velocity_ + (now - static_cast<double>(velocity_)) * weight),
                   -kMaxSpeed, kMaxSpeed);
    pending_ = 0;
    linger_ = kIndicatorLinger;
  } else if (velocity_ != 0 || out_of_range_) {
    Glide(dt);
    linger_ = kIndicatorLinger;
  } else {
    linger_ = std::max(0.0f, linger_ - static_cast<float>(dt));
  }
  return offset_ != before || shown != indicator_shown();
}

// Free motion for dt seconds. Inside the ends the speed decays exponentially, so the offset
// after t is x0 + v0 (1 - e^(-kt)) / k; past an end a critically damped spring pulls it back,
// u(t) = (u0 + (v0 + w u0) t) e^(-wt). Both are exact for any step, and a step that reaches an
// end goes on from there with the spring for the rest of its time.
void ScrollMotion::Glide(double dt) {
  auto spring = [&](double end, double t) {
    const double u0 = offset_ - end;
    const double v0 = velocity_;
    const double w = kSpring;
    const double b = v0 + w * u0;
    const double e = std::exp(-w * t);
    const double u = (u0 + b * t) * e;
    const double v = (v0 - w * b * t) * e;
    // Back over the end (a hard push inwards), or close enough and slow: it has settled.
    if ((u0 != 0 && u * u0 <= 0) || (std::abs(u) < kSettled && std::abs(v) < kRestSpeed)) {
      offset_ = static_cast<float>(end);
      velocity_ = 0;
    } else {
      offset_ = static_cast<float>(end + u);
      velocity_ = static_cast<float>(v);
    }
  };
  if (offset_ < 0 || offset_ > max_) {
    spring(offset_ < 0 ? 0.0 : static_cast<double>(max_), dt);
  } else if (velocity_ != 0) {
    const double k = kDecay;
    const double x0 = offset_;
    const double v0 = velocity_;
    const double e = std::exp(-k * dt);
    const double x = x0 + v0 * (1 - e) / k;
    const double end = v0 > 0 ? static_cast<double>(max_) : 0.0;
    if ((v0 > 0 && x <= end) || (v0 < 0 && x >= end)) {
      offset_ = static_cast<float>(x);
      velocity_ = static_cast<float>(v0 * e);
      if (std::abs(velocity_) < kRestSpeed) velocity_ = 0;
    } else {
      // Reaches the end within this step, at the time t when e^(-kt) = 1 - (end - x0) k / v0,
      // with the speed v0 - k (end - x0) left over for the spring.
      const double rest = 1 - (end - x0) * k / v0;
      const double t = rest > 0 ? std::min(dt, -std::log(rest) / k) : 0.0;
      offset_ = static_cast<float>(end);
      velocity_ = static_cast<float>(v0 - k * (end - x0));
      spring(end, dt - t);
    }
  }
  out_of_range_ = offset_ < 0 || offset_ > max_;
}

}  // namespace outpost::engine
