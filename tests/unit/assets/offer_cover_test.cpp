// The cover that greys an out-of-reach launch is a picture inside its OK button: a finger on it
// reaches OK, so OK does exactly what it did (here, nothing: the launch cannot be paid).
#include <gtest/gtest.h>

#include <sstream>

#include "apps/sim/runner.h"
#include "engine/render/draw_list.h"

namespace outpost {
namespace {

TEST(OfferCover, ATapOnTheGreyedOkReachesOk) {
  sim::RunnerOptions options;
  options.scene = std::string(OUTPOST_SOURCE_DIR) + "/assets/scene.json";
  std::ostringstream out, err;
  sim::Runner runner(options, out, err);
  ASSERT_EQ(runner.Start(), 0) << err.str();
  ASSERT_EQ(runner.RunScript("wait 6\nexpect active LAUNCH_SHORT_COVER\n", "t.sim"), 0)
      << err.str();
  engine::Scene& scene = runner.session().scene();
  engine::Node* ok = scene.Find("OK_BUTTON_1");
  ASSERT_NE(ok, nullptr);
  const auto r = engine::render::CanvasRect(*scene.Find("LAUNCH_SHORT_TEXT"));
  EXPECT_EQ(engine::render::HitTest(scene, r.x + r.w / 2, r.y + r.h / 2), ok);
  ASSERT_TRUE(runner.session().engine().Tap(*ok));
  EXPECT_EQ(runner.RunScript("frames 1\nexpect Event.EVENT == 0\nexpect Clicker.CASH == 0\n"
                             "expect active LAUNCH_SHORT_COVER\n",
                             "t.sim"),
            0)
      << err.str();
}

}  // namespace
}  // namespace outpost
