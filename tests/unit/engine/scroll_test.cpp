#include "engine/scroll.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace outpost::engine {
namespace {

constexpr float kMax = 2000;
constexpr float kFrame = 800;

ScrollMotion At(float offset) {
  ScrollMotion m;
  m.SetExtent(kMax, kFrame);
  m.JumpTo(offset);
  return m;
}

// Steps until the list rests (or `seconds` pass), and returns the time that took; the highest
// and lowest offsets seen are kept.
double Settle(ScrollMotion& m, double dt, double seconds, float* high = nullptr,
              float* low = nullptr) {
  double t = 0;
  while (!m.resting() && t < seconds) {
    m.Step(dt);
    t += dt;
    if (high != nullptr) *high = std::max(*high, m.offset());
    if (low != nullptr) *low = std::min(*low, m.offset());
  }
  return t;
}

TEST(ScrollMotion, AFlickSlowsDownTheSameAtEveryFrameRate) {
  // Inside the ends, and then against the far end (bounce included).
  for (float speed : {900.0f, 6000.0f}) {
    SCOPED_TRACE(speed);
    std::vector<float> at_half, final;
    for (double fps : {24.0, 30.0, 60.0, 120.0, 144.0}) {
      ScrollMotion m = At(100);
      m.Fling(speed);
      const double dt = 1 / fps;
      // Half a second exactly, as near as whole frames get.
      const int frames = static_cast<int>(std::lround(0.5 * fps));
      for (int i = 0; i < frames; ++i) m.Step(dt);
      at_half.push_back(m.offset());
      Settle(m, dt, 10);
      EXPECT_TRUE(m.resting()) << fps;
      final.push_back(m.offset());
    }
    for (std::size_t i = 1; i < at_half.size(); ++i) {
      EXPECT_NEAR(at_half[i], at_half[0], 3) << "frame rate " << i;
      EXPECT_NEAR(final[i], final[0], 1) << "frame rate " << i;
    }
  }
}

TEST(ScrollMotion, AFlickGoesAsFarAsItsSpeedAllowsAndStops) {
  ScrollMotion m = At(100);
  m.Fling(1000);
  EXPECT_FALSE(m.resting());
  EXPECT_TRUE(m.gliding());
  for (int i = 0; i < 600 && m.gliding(); ++i) m.Step(1.0 / 60);
  // v / k in all, less the last crawl below the resting speed.
  EXPECT_NEAR(m.offset(), 100 + 1000 / ScrollMotion::kDecay, 3);
  EXPECT_EQ(m.velocity(), 0);
  // The indicator lingers a moment, then the list is at rest and a step changes nothing.
  EXPECT_TRUE(m.indicator_shown());
  m.Step(ScrollMotion::kIndicatorLinger);
  EXPECT_TRUE(m.resting());
  EXPECT_FALSE(m.indicator_shown());
  EXPECT_FALSE(m.Step(1.0 / 60));
  EXPECT_FALSE(m.Step(5));
}

TEST(ScrollMotion, AFlickIntoAnEndOvershootsABitAndSettlesOnIt) {
  for (float speed : {4000.0f, -4000.0f}) {
    SCOPED_TRACE(speed);
    ScrollMotion m = At(speed > 0 ? kMax - 200 : 200);
    m.Fling(speed);
    float high = m.offset(), low = m.offset();
    const double took = Settle(m, 1.0 / 60, 10, &high, &low);
    EXPECT_TRUE(m.resting());
    EXPECT_LT(took, 2.5) << "a bounce settles quickly";
    EXPECT_EQ(m.offset(), speed > 0 ? kMax : 0) << "exactly on the end";
    if (speed > 0) {
      EXPECT_GT(high, kMax + 20) << "it went past the end";
      EXPECT_LT(high, kMax + kFrame / 2);
    } else {
      EXPECT_LT(low, -20);
      EXPECT_GT(low, -kFrame / 2);
    }
  }
}

TEST(ScrollMotion, PastAnEndTheFingerPullsARubberBandThatSpringsBack) {
  ScrollMotion m = At(0);
  m.Grab();
  m.Drag(100);  // a finger pulling the content down at the top
  const float first = -m.offset();
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 100) << "the content follows less than the finger";
  for (int i = 0; i < 50; ++i) m.Drag(100);
  EXPECT_LT(-m.offset(), kFrame) << "never more than a frame past the end";
  EXPECT_GT(-m.offset(), first);
  // Back the same way: where it started, exactly.
  for (int i = 0; i < 51; ++i) m.Drag(-100);
  EXPECT_NEAR(m.offset(), 0, 1e-2);
  m.Drag(60);
  m.Release();
  EXPECT_TRUE(m.gliding());
  Settle(m, 1.0 / 60, 5);
  EXPECT_EQ(m.offset(), 0);
  EXPECT_TRUE(m.resting());
}

TEST(ScrollMotion, TheFingersSpeedCarriesOnAfterItLifts) {
  // A finger moving up at 1200 units a second, at two frame rates: the same flick.
  std::vector<float> speeds;
  for (double fps : {30.0, 120.0}) {
    ScrollMotion m = At(500);
    m.Grab();
    const double dt = 1 / fps;
    for (int i = 0; i < static_cast<int>(0.3 * fps); ++i) {
      m.Drag(static_cast<float>(-1200 * dt));
      m.Step(dt);
    }
    m.Release();
    speeds.push_back(m.velocity());
  }
  EXPECT_NEAR(speeds[0], 1200, 60);
  EXPECT_NEAR(speeds[1], 1200, 60);

  // A finger that stops before it lifts does not fling.
  ScrollMotion held = At(500);
  held.Grab();
  for (int i = 0; i < 10; ++i) {
    held.Drag(-20);
    held.Step(1.0 / 60);
  }
  for (int i = 0; i < 30; ++i) held.Step(1.0 / 60);
  held.Release();
  EXPECT_NEAR(held.velocity(), 0, ScrollMotion::kRestSpeed * 2);
}

TEST(ScrollMotion, AGrabCatchesAFlickWhereItIs) {
  ScrollMotion m = At(100);
  m.Fling(3000);
  for (int i = 0; i < 10; ++i) m.Step(1.0 / 60);
  const float caught = m.offset();
  m.Grab();
  EXPECT_EQ(m.velocity(), 0);
  m.Release();
  Settle(m, 1.0 / 60, 5);
  EXPECT_EQ(m.offset(), caught);
}

TEST(ScrollMotion, TheWheelAndJumpsStayWithinTheEnds) {
  ScrollMotion m = At(0);
  m.Wheel(-80);
  EXPECT_EQ(m.offset(), 0);
  m.Wheel(300);
  EXPECT_EQ(m.offset(), 300);
  m.Wheel(1e6f);
  EXPECT_EQ(m.offset(), kMax);
  m.JumpTo(-5);
  EXPECT_EQ(m.offset(), 0);
  m.Wheel(NAN);
  m.JumpTo(INFINITY);
  m.Fling(NAN);
  EXPECT_EQ(m.offset(), 0);
  // A list no taller than its frame goes nowhere.
  ScrollMotion still;
  still.SetExtent(-50, kFrame);
  still.Wheel(100);
  still.Fling(5000);
  Settle(still, 1.0 / 60, 5);
  EXPECT_EQ(still.offset(), 0);
}

}  // namespace
}  // namespace outpost::engine
