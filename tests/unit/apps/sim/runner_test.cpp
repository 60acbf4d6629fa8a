// The game over a real save file, driven through the headless runner.
#include "apps/sim/runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/store/sqlite_store.h"

namespace outpost::sim {
namespace {

namespace fs = std::filesystem;

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("outpost-runner-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    options_.scene = fs::path(OUTPOST_SOURCE_DIR) / "assets" / "scene.json";
    options_.store = dir_ / "save.db";
  }
  void TearDown() override { fs::remove_all(dir_); }

  int Run(const std::string& script) {
    Runner runner(options_, out_, err_);
    if (int code = runner.Start()) return code;
    return runner.RunScript(script, "test.sim");
  }

  fs::path dir_;
  RunnerOptions options_;
  std::ostringstream out_, err_;
};

TEST_F(RunnerTest, AStoreWithSomeKeysRestoresExactlyThoseFields) {
  {
    auto store = engine::SqliteStore::Open(*options_.store, {});
    ASSERT_TRUE(store);
    store->SetFloat("CASH", 50);
    store->SetFloat("RP_SEC", 3);
    store->Save();
  }
  EXPECT_EQ(Run("expect Clicker.CASH == 50\n"
                "expect Clicker.RP_SEC == 3\n"
                "expect Clicker.RP == 0\n"
                "expect Clicker.CASH_CLICK == 1\n"
                "expect Clicker.CASH_SEC == 0\n"),
            kOk)
      << err_.str();
}

TEST_F(RunnerTest, ARestartReadsTheFileAsTheLastSaveTickLeftIt) {
  EXPECT_EQ(Run("set Clicker.CASH_SEC 7\n"
                "wait 2.5\n"
                "tap TAP_BUTTON\n"
                "restart\n"
                "expect Clicker.CASH == 14\n"
                "expect Clicker.CASH_SEC == 7\n"
                "expect store TIMER_MIN == 29\n"),
            kOk)
      << err_.str();
  // And a new process finds the same.
  EXPECT_EQ(Run("expect Clicker.CASH == 14\n"), kOk) << err_.str();
}

TEST_F(RunnerTest, AnUnreadableSaveIsKeptAsideAndTheGameStartsFresh) {
  {
    std::ofstream junk(*options_.store, std::ios::binary);
    junk << "this is not a save file";
  }
  EXPECT_EQ(Run("expect Clicker.CASH == 0\nwait 1\nexpect store CASH == 0\n"), kOk) << err_.str();
  EXPECT_NE(err_.str().find(options_.store->string()), std::string::npos) << err_.str();
  bool kept = false;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    kept = kept || entry.path().filename().string().starts_with("save.db.unreadable");
  }
  EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace outpost::sim
