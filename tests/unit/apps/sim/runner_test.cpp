// The game over a real save file, driven through the headless runner.
#include "apps/sim/runner.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>

#include "engine/store/sqlite_store.h"

#include "tests/support/temp_folder.h"

namespace outpost::sim {
namespace {

namespace fs = std::filesystem;

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.scene = fs::path(OUTPOST_SOURCE_DIR) / "assets" / "scene.json";
    options_.store = dir_ / "save.db";
  }

  int Run(const std::string& script) {
    Runner runner(options_, out_, err_);
    if (int code = runner.Start()) return code;
    return runner.RunScript(script, "test.sim");
  }

  testing::TempFolder folder_{"outpost-runner"};
  const fs::path dir_ = folder_.path();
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

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Faults from outside while the game plays, through the real store: whatever completed is in
// the file afterwards, and each fault is told exactly once.
TEST_F(RunnerTest, TheSaveDeletedWhileTheGameRunsIsWrittenWholeAgain) {
  Runner game(options_, out_, err_);
  ASSERT_EQ(game.Start(), kOk);
  ASSERT_EQ(game.RunScript("set Clicker.CASH 5000\ntap TOOL_KIT_BUTTON\nwait 1.5\n", "a.sim"), kOk)
      << err_.str();
  fs::remove(*options_.store);
  ASSERT_EQ(game.RunScript("tap COMPUTER_BUTTON\nwait 3\n", "b.sim"), kOk) << err_.str();
  EXPECT_EQ(Count(err_.str(), "was deleted or replaced"), 1u) << err_.str();
  EXPECT_EQ(Count(err_.str(), "outpost-sim: "), 1u) << err_.str();
  EXPECT_EQ(Run("expect store TOOL_KIT_LVL == 1\n"
                "expect store COMPUTER_LVL == 1\n"
                "expect store CASH == 2750\n"
                "expect store LANGUAGE == 1\n"),
            kOk)
      << err_.str();
}

TEST_F(RunnerTest, ASecondCopyOnTheSamePlaysWithoutSavingAndTheFirstKeepsItsGame) {
  std::ostringstream second_err;
  {
    Runner first(options_, out_, err_);
    ASSERT_EQ(first.Start(), kOk);
    ASSERT_EQ(first.RunScript("set Clicker.CASH 5000\ntap TOOL_KIT_BUTTON\nwait 1.5\n", "a.sim"),
              kOk);
    Runner second(options_, out_, second_err);
    ASSERT_EQ(second.Start(), kOk);
    // It starts from where the first one's save stood, and buys on its own.
    ASSERT_EQ(second.RunScript("expect Shop.TOOL_KIT_LVL == 1\n"
                               "expect Clicker.CASH == 4750\n"
                               "tap COMPUTER_BUTTON\ntap TOOL_KIT_BUTTON\nwait 3\n",
                               "b.sim"),
              kOk)
        << second_err.str();
    ASSERT_EQ(first.RunScript("set Clicker.CASH 100000\ntap PISTOL_BUTTON\nwait 1.5\n", "c.sim"),
              kOk);
  }
  EXPECT_EQ(Count(second_err.str(), "is in use by another copy of the game"), 1u)
      << second_err.str();
  EXPECT_EQ(Count(second_err.str(), "outpost-sim: "), 1u) << second_err.str();
  EXPECT_EQ(err_.str(), "");
  // The first copy's game, and nothing of the second's.
  EXPECT_EQ(Run("expect store TOOL_KIT_LVL == 1\n"
                "expect !store COMPUTER_LVL\n"
                "expect store PISTOL_LVL == 1\n"),
            kOk)
      << err_.str();
  EXPECT_EQ(err_.str(), "");
}

TEST_F(RunnerTest, AWriteFailureThatClearsLosesNothingAndIsToldOnce) {
  Runner game(options_, out_, err_);
  ASSERT_EQ(game.Start(), kOk);
  ASSERT_EQ(game.RunScript("set Clicker.CASH 5000\nwait 1.5\n", "a.sim"), kOk);
  // Another program (a backup, say) holds the file's write lock for a while.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(options_.store->c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(game.RunScript("tap TOOL_KIT_BUTTON\nwait 3\ntap COMPUTER_BUTTON\nwait 3\n", "b.sim"),
            kOk);
  EXPECT_EQ(Count(err_.str(), "could not be saved"), 1u) << err_.str();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_EQ(game.RunScript("wait 1.5\n", "c.sim"), kOk);
  EXPECT_EQ(Count(err_.str(), "outpost-sim: "), 1u) << err_.str();
  EXPECT_EQ(Run("expect store TOOL_KIT_LVL == 1\n"
                "expect store COMPUTER_LVL == 1\n"
                "expect store CASH == 2750\n"),
            kOk)
      << err_.str();
}

}  // namespace
}  // namespace outpost::sim
