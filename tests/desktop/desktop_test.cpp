// The desktop game's own small rules: its command line, where its save lives, the "+amount" of
// a tap and the caches that keep its textures.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/common/compose.h"
#include "apps/desktop/lru_cache.h"
#include "apps/desktop/options.h"

namespace outpost::desktop {
namespace {

TEST(Options, ReadTheCommandLineAndRefuseWhatIsWrong) {
  std::string error;
  auto options = ParseOptions({"--store", "/tmp/s.db", "--dev", "--system-language", "ru-RU"},
                              "scene.json", &error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_EQ(options->store, "/tmp/s.db");
  EXPECT_TRUE(options->dev);
  EXPECT_EQ(options->system_language, "ru-RU");
  EXPECT_EQ(options->scene, "scene.json");
  EXPECT_FALSE(options->script.has_value());
  options =
      ParseOptions({"--script", "a.sim", "--shots", "d", "--size", "1170x2532"}, "s.json", &error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_EQ(options->shot_width, 1170);
  EXPECT_EQ(options->shot_height, 2532);

  struct Bad {
    std::vector<std::string> args;
    std::string error;
  };
  const Bad bad[] = {
      {{"--store"}, "--store needs a path"},
      {{"--system-language", ""}, "--system-language needs a tag such as ru-RU"},
      {{"--script", "a.sim"}, "--script and --shots go together"},
      {{"--shots", "dir"}, "--script and --shots go together"},
      {{"--fullscreen"}, "unknown option --fullscreen"},
      {{"--script", "a.sim", "--shots", "d", "--size", "390"},
       "--size 390: expected WIDTHxHEIGHT in pixels, each 1 to 8192"},
      {{"--script", "a.sim", "--shots", "d", "--size", "0x844"},
       "--size 0x844: expected WIDTHxHEIGHT in pixels, each 1 to 8192"},
      {{"--script", "a.sim", "--shots", "d", "--size", "390x844x3"},
       "--size 390x844x3: expected WIDTHxHEIGHT in pixels, each 1 to 8192"},
      {{"--script", "a.sim", "--shots", "d", "--size", "99999x844"},
       "--size 99999x844: expected WIDTHxHEIGHT in pixels, each 1 to 8192"},
  };
  for (const Bad& b : bad) {
    error.clear();
    EXPECT_FALSE(ParseOptions(b.args, "scene.json", &error).has_value()) << b.error;
    EXPECT_EQ(error, b.error);
  }
}

TEST(Options, TheSaveLivesInTheUsersDataFolder) {
  EXPECT_EQ(DefaultStorePath("/data", "/home/a"), "/data/outpost/save.db");
  EXPECT_EQ(DefaultStorePath("relative", "/home/a"), "/home/a/.local/share/outpost/save.db")
      << "a relative XDG_DATA_HOME is ignored";
  EXPECT_EQ(DefaultStorePath(nullptr, "/home/a"), "/home/a/.local/share/outpost/save.db");
  EXPECT_EQ(DefaultStorePath(nullptr, nullptr), "");
}

TEST(TapAmount, FollowsTheGamesAmountFormat) {
  EXPECT_EQ(app::TapAmountText(1, '.'), "+1");
  EXPECT_EQ(app::TapAmountText(12345, '.'), "+12.3K");
  EXPECT_EQ(app::TapAmountText(12345, ','), "+12,3K");
  EXPECT_EQ(app::TapAmountText(std::numeric_limits<float>::quiet_NaN(), '.'), "")
      << "an amount with no text shows nothing";
}

TEST(LruCache, ForgetsWhatWasUsedLongestAgoAndReleasesIt) {
  std::vector<int> dropped;
  {
    LruCache<int> cache(2, [&](int& v) { dropped.push_back(v); });
    cache.Insert("a", 1);
    cache.Insert("b", 2);
    ASSERT_NE(cache.Find("a"), nullptr);  // "b" is now the oldest
    cache.Insert("c", 3);
    EXPECT_EQ(cache.Find("b"), nullptr);
    EXPECT_EQ(*cache.Find("a"), 1);
    EXPECT_EQ(dropped, std::vector<int>{2});
    cache.Insert("a", 4);  // replacing releases the old value
    EXPECT_EQ(dropped, (std::vector<int>{2, 1}));
  }
  EXPECT_EQ(dropped, (std::vector<int>{2, 1, 4, 3})) << "what is left goes with the cache";
}

}  // namespace
}  // namespace outpost::desktop
