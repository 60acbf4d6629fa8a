// The game over a real save file, driven through the headless runner.
#include "apps/sim/runner.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/printable.h"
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
  // Told once for the save (and once for the purchase record beside it).
  EXPECT_EQ(Count(second_err.str(), "save.db' is in use by another copy of the game"), 1u)
      << second_err.str();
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

// Lines the runner must refuse with a message, never crash on or run for ever: the place and
// the problem, with the script's own bytes made visible.
struct Refused {
  std::string script;
  int code;
  std::string message;
  double dt = 1.0 / 60.0;
};

// A list laid on the game's scene: `scroll` moves it as a finger would and leaves it at rest
// within its ends, and the dump shows where it is.
TEST_F(RunnerTest, AScrollMovesAListWithinItsEndsAndTheDumpShowsIt) {
  options_.store.reset();
  Runner runner(options_, out_, err_);
  ASSERT_EQ(runner.Start(), kOk) << err_.str();
  engine::Scene& scene = runner.session().scene();
  engine::Node& list = scene.CreateNode("TEST_LIST", nullptr);
  list.height = 800;
  list.AddScroll();
  engine::Node& row = scene.CreateNode("", &list);
  row.y = 1900;
  row.height = 100;
  EXPECT_EQ(
      runner.RunScript("expect at /objects/TEST_LIST/scroll == {\"offset\":0.0,\"max\":1200.0}\n"
                       "scroll TEST_LIST -250\n"
                       "expect at /objects/TEST_LIST/scroll/offset == 250.0\n"
                       "scroll TEST_LIST 100.5\n"
                       "expect at /objects/TEST_LIST/scroll/offset == 149.5\n"
                       "scroll TEST_LIST -1e9\n"
                       "expect at /objects/TEST_LIST/scroll/offset == 1200.0\n"
                       "frames 60\n"
                       "expect at /objects/TEST_LIST/scroll/offset == 1200.0\n"
                       "scroll TEST_LIST 5000\n"
                       "expect at /objects/TEST_LIST/scroll/offset == 0.0\n",
                       "test.sim"),
      kOk)
      << err_.str();
  EXPECT_TRUE(list.scroll()->motion.resting());
  for (const char* bad : {"scroll TEST_LIST\n", "scroll TEST_LIST far\n", "scroll TEST_LIST nan\n",
                          "scroll TEST_LIST 1 2\n"}) {
    std::ostringstream err;
    Runner again(options_, out_, err);
    ASSERT_EQ(again.Start(), kOk);
    again.session().scene().CreateNode("TEST_LIST", nullptr).AddScroll();
    EXPECT_EQ(again.RunScript(bad, "t.sim"), kBadInput) << bad;
    EXPECT_NE(err.str().find("t.sim:1: "), std::string::npos) << err.str();
  }
}

TEST(RunnerRefusalTest, StopsWithTheLineAndWhatIsWrong) {
  const Refused cases[] = {
      // A pointer that cannot index an array is a bad script; one past the end finds nothing.
      Refused{"expect at /scheduled/0/ == 1\n", kBadInput,
              "1: bad JSON pointer /scheduled/0/: '' is not an array index"},
      Refused{"expect at /scheduled/99999999999999999999 == 1\n", kBadInput,
              "1: bad JSON pointer /scheduled/99999999999999999999: '99999999999999999999' is "
              "too large for an array index"},
      Refused{"expect at /scheduled/01 == 1\n", kBadInput,
              "1: bad JSON pointer /scheduled/01: '01' is not an array index"},
      Refused{"expect at /scheduled/-/0 == 1\n", kBadInput,
              "1: bad JSON pointer /scheduled/-/0: '-' is not an array index"},
      Refused{"expect at /scheduled/999/0 == 1\n", kExpectFailed,
              "1: expected at /scheduled/999/0 == 1, got nothing there"},
      Refused{"expect at /time/0 == 1\n", kExpectFailed,
              "1: expected at /time/0 == 1, got nothing there"},
      Refused{"expect at /components/Clicker/ADS_NUMBER > 1\n", kExpectFailed,
              "1: expected at /components/Clicker/ADS_NUMBER > 1, got 1"},
      // A wait is held to the frames one line may ask for, paused or not, whatever the dt.
      Refused{"wait 1e30\n", kBadInput, "1: wait 1e30 is longer than 2147483647 frames"},
      Refused{"pause\nwait 1e30\n", kBadInput, "2: wait 1e30 is longer than 2147483647 frames"},
      Refused{"wait 1\n", kBadInput, "1: wait 1 is longer than 2147483647 frames", 1e-300},
      Refused{"wait 1e300\n", kBadInput, "1: wait 1e300 is longer than 2147483647 frames", 0.25},
      // Control characters from the script are escaped in every message that quotes it.
      Refused{"wa\rit 1\n", kBadInput, "1: unknown command 'wa\\rit'"},
      Refused{std::string("tap TAP\0BUTTON\n", 15), kBadInput, "1: no object 'TAP\\x00BUTTON'"},
      Refused{"set Clicker.CASH 1\r2\n", kBadInput,
              "1: Clicker.CASH is a 32-bit float, got '1\\r2'"},
      Refused{"frames 1 \x1b[2J\n", kBadInput, "1: unexpected text after 'frames': \\x1b[2J"},
      Refused{"expect store\tCASH\x7f == 1\n", kExpectFailed,
              "1: expected store CASH\\x7f == 1, got no such key"},
      Refused{"expect Clicker.CASH == 1\r\r\n", kExpectFailed,
              "1: expected Clicker.CASH == 1, got 0.0"},
      // Only a scrolling list scrolls, and only by a number.
      Refused{"scroll TAP_BUTTON -10\n", kBadInput, "1: TAP_BUTTON is not a scrolling list"},
      Refused{"scroll TAP_BUTTN -10\n", kBadInput, "1: no object 'TAP_BUTTN'"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(engine::Printable(c.script, engine::Shown::kWhole));
    RunnerOptions options;
    options.scene = fs::path(OUTPOST_SOURCE_DIR) / "assets" / "scene.json";
    options.dt = c.dt;
    std::ostringstream out, err;
    Runner runner(options, out, err);
    ASSERT_EQ(runner.Start(), kOk) << err.str();
    EXPECT_EQ(runner.RunScript(c.script, "t.sim"), c.code);
    EXPECT_EQ(err.str(), "t.sim:" + c.message + "\n");
  }
}

// Options are read by the program itself: run it.
TEST(RunnerOptionsTest, AFrameTimeTooShortToAddUpIsRefused) {
  for (const char* dt : {"1e-300", "1e-7"}) {
    const std::string command =
        std::string(OUTPOST_SIM_BINARY) + " --dt " + dt + " - 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kBadInput) << output;
    EXPECT_NE(output.find(std::string("outpost-sim: --dt ") + dt +
                          " is below the shortest frame time of a microsecond\n"),
              std::string::npos)
        << output;
  }
}

// What --apart keeps apart: hidden or parked objects overlap nothing; the first frame on which
// two of them cover each other on screen stops the line, naming both and where they are.
TEST(RunnerApartTest, TheFirstOverlapOnScreenStopsTheRunWithBothRectangles) {
  RunnerOptions options;
  options.scene = fs::path(OUTPOST_SOURCE_DIR) / "assets" / "scene.json";
  options.apart = {"TAP_BUTTON", "ADS_PANEL", "BLACK_PANEL"};
  std::ostringstream out, err;
  Runner runner(options, out, err);
  ASSERT_EQ(runner.Start(), kOk) << err.str();
  // The ad panel slides into its own strip above the button: apart all the way.
  EXPECT_EQ(runner.RunScript("call Clicker.ADS_NUMBER_1\nwait 1\n", "t.sim"), kOk) << err.str();
  // The gift offer brings the dimming panel over everything.
  EXPECT_EQ(runner.RunScript("wait 1\ncall Clicker.ADS_NUMBER_2\nwait 1\n", "t.sim"),
            kExpectFailed);
  EXPECT_EQ(err.str(),
            "t.sim:3: expected the --apart objects apart, got at frame 121 (2.0166667 s) "
            "TAP_BUTTON [160.0, 420.0, 400.0, 400.0] overlaps BLACK_PANEL [0.0, 0.0, 720.0, "
            "1280.0]\n");

  options.apart = {"TAP_BUTTON", "NO_SUCH_PANEL"};
  std::ostringstream out2, err2;
  Runner unknown(options, out2, err2);
  EXPECT_EQ(unknown.Start(), kBadInput);
  EXPECT_EQ(err2.str(), "outpost-sim: --apart: no object named NO_SUCH_PANEL in the scene\n");
}

}  // namespace
}  // namespace outpost::sim
