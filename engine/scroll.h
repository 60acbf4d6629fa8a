// How a scrolling list moves: under a finger (with a rubber band past the ends), on its own after
// a flick (slowing down, bouncing back at an end), and by the mouse wheel. Offsets are in canvas
// units, 0 with the content's top at the frame's top and `max` with its bottom at the frame's
// bottom. Every motion is worked out exactly for the time that passed, so the list moves the
// same at 30 and at 120 frames a second.
#pragma once

namespace outpost::engine {

class ScrollMotion {
 public:
  /// How fast a flick dies away: the speed falls by e in 1/kDecay seconds.
  static constexpr float kDecay = 2.5f;
  /// How stiff the bounce back from past an end is (a critically damped spring, 1/s).
  static constexpr float kSpring = 12.0f;
  /// Slower than this (canvas units a second) a flick has stopped.
  static constexpr float kRestSpeed = 4.0f;
  /// How long the indicator stays up after the list stopped, in seconds.
  static constexpr float kIndicatorLinger = 0.5f;

  float offset() const { return offset_; }
  float velocity() const { return velocity_; }
  bool dragging() const { return dragging_; }
  /// Nothing about the list changes any more until someone touches it.
  bool resting() const { return !dragging_ && velocity_ == 0 && !out_of_range_ && linger_ == 0; }
  /// The content flies or bounces on its own (a finger on it should catch it, not tap).
  bool gliding() const { return !dragging_ && (velocity_ != 0 || out_of_range_); }
  bool indicator_shown() const {
    return dragging_ || velocity_ != 0 || out_of_range_ || linger_ > 0;
  }

  /// The furthest offset (content height less frame height, not negative) and the frame's
  /// height, which sets how far the rubber band stretches. Set before the calls below.
  void SetExtent(float max, float frame);
  float max() const { return max_; }

  /// A finger takes the content: a flick in progress stops where it is.
  void Grab();
  /// The finger moved by `dy` (down is positive): the content follows it, and past an end it
  /// follows less and less, as if held by a rubber band.
  void Drag(float dy);
  /// The finger lifts: the content keeps the finger's speed and slows down, or springs back.
  void Release();
  /// The wheel or touchpad asks for `dy` more (positive shows what is below): at once, clamped
  /// to the ends, stopping any flick.
  void Wheel(float dy);
  /// Jumps to `offset`, clamped to the ends, at rest.
  void JumpTo(float offset);
  /// Starts a flick at `velocity` (canvas units a second, positive towards the end).
  void Fling(float velocity);
  /// Moves on by `dt` seconds. Returns whether the offset or the indicator changed.
  bool Step(double dt);

 private:
  float Band(float raw) const;
  void Glide(double dt);
  float offset_ = 0;
  float velocity_ = 0;
  float max_ = 0;
  float frame_ = 0;
  // Under a finger: where the content would be without the rubber band, and the finger's travel
  // since the last step, which the finger's speed is measured from.
  float raw_ = 0;
  float pending_ = 0;
  bool dragging_ = false;
  bool out_of_range_ = false;
  float linger_ = 0;
};

}  // namespace outpost::engine
