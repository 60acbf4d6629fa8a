// The whole game killed at random moments: outpost-sim taps and buys over a real save file and
// is killed with SIGKILL, again and again. After every kill the file is whole and the books
// balance: with no income, the cash in the file and the prices of the levels in the file add up
// to the cash the game started with.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr double kStartingCash = 3000000;  // every sum stays a whole float below 2^24
// Upgrades that raise only research points, so no income ever reaches the cash.
constexpr const char* kItems[] = {"TOOL_KIT", "COMPUTER"};
constexpr int kBuysPerRun = 4;  // so that five runs buy every level of both

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Runs outpost-sim on the save with one script; kills it after `kill_after` unless that is
/// negative. Returns the wait status; stderr goes to `err`.
int RunSim(const fs::path& store, const fs::path& script, const fs::path& err,
           std::chrono::microseconds kill_after) {
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::string out = fs::path(err).replace_extension(".out").string();
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    execl(OUTPOST_SIM_BINARY, OUTPOST_SIM_BINARY, "--store", store.c_str(), script.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  if (kill_after.count() >= 0) {
    const timespec pause{static_cast<time_t>(kill_after.count() / 1000000),
                         static_cast<long>(kill_after.count() % 1000000) * 1000};
    nanosleep(&pause, nullptr);
    kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

struct Books {
  std::string integrity;
  std::map<std::string, double> values;
  double Get(const std::string& key, double absent) const {
    auto it = values.find(key);
    return it == values.end() ? absent : it->second;
  }
};

Books ReadBooks(const fs::path& path) {
  Books books;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    books.integrity = sqlite3_errmsg(db);
    sqlite3_close(db);
    return books;
  }
  const auto query = [&](const char* sql, auto row) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
    }
    sqlite3_finalize(stmt);
  };
  query("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
    books.integrity += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  });
  query("SELECT key, value FROM kv", [&](sqlite3_stmt* s) {
    books.values[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
        sqlite3_column_double(s, 1);
  });
  sqlite3_close(db);
  return books;
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = (fs::temp_directory_path() / "outpost-kill-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    dir_ = folder;
    store_ = dir_ / "save.db";
    setup_ = dir_ / "setup.sim";
    play_ = dir_ / "play.sim";
    std::ofstream(setup_) << "set Clicker.CASH " << kStartingCash
                          << "\nset Clicker.CASH_CLICK 0\nset Clicker.CASH_SEC 0\nwait 1.5\n";
    // Taps and a buy four times a game second, then save ticks for a long while.
    std::ofstream play(play_);
    for (int i = 0; i < kBuysPerRun; ++i) {
      play << "tap TAP_BUTTON\ntap TAP_BUTTON\ntap " << kItems[i % 2] << "_BUTTON\nwait 0.25\n";
    }
    play << "wait 3600\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_, store_, setup_, play_;
};

TEST_F(KillTest, EveryKillLeavesAWholeSaveAndBalancedBooks) {
  constexpr int kKills = 300;
  constexpr int kKillsPerGame = 5;  // then a new game, so that there is something left to buy
  const fs::path err = dir_ / "err.txt";

  // How long the buying takes on this machine: the kills are spread over it and a little more.
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(RunSim(store_, setup_, err, std::chrono::microseconds(-1)), 0) << ReadAll(err);
  const auto setup_time = std::chrono::steady_clock::now() - begin;
  const auto spread = std::chrono::duration_cast<std::chrono::microseconds>(setup_time * 2);
  std::mt19937 rng(20260);
  std::uniform_int_distribution<std::int64_t> kill_at(0, spread.count());

  std::map<std::string, double> levels;
  int early = 0, late = 0;  // kills before the run bought anything, and after
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    if (kill % kKillsPerGame == 0) {
      fs::remove_all(dir_ / "game");
      fs::create_directories(dir_ / "game");
      store_ = dir_ / "game" / "save.db";
      ASSERT_EQ(RunSim(store_, setup_, err, std::chrono::microseconds(-1)), 0) << ReadAll(err);
      levels.clear();
    }
    const int status = RunSim(store_, play_, err, std::chrono::microseconds(kill_at(rng)));
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended by itself: " << ReadAll(err);
    // A kill leaves nothing to report at the next start: no damaged file, no lock left behind.
    ASSERT_EQ(ReadAll(err), "");

    const Books books = ReadBooks(store_);
    ASSERT_EQ(books.integrity, "ok");
    ASSERT_EQ(books.Get("CASH_CLICK", -1), 0);
    ASSERT_EQ(books.Get("CASH_SEC", -1), 0);
    double paid = 0;
    double bought = 0;  // in this run
    for (const std::string item : kItems) {
      const double level = books.Get(item + "_LVL", 0);
      ASSERT_GE(level, levels[item]) << item << ": a completed purchase was lost";
      bought += level - levels[item];
      levels[item] = level;
      // The price doubles with every level: what was paid is the next price less the first.
      const double next = books.Get(item + "_COST", 0);
      paid += next - next / std::exp2(level);
    }
    ASSERT_EQ(books.Get("CASH", -1) + paid, kStartingCash)
        << "cash " << books.Get("CASH", -1) << ", paid " << paid;
    ++(bought == 0 ? early : late);
  }
  std::cout << "kills: " << early << " before the run bought anything, " << late << " after\n";
  // Kills both while the game starts and while it buys and saves, or they prove little.
  EXPECT_GT(early, kKills / 20);
  EXPECT_GT(late, kKills / 20);
}

}  // namespace
