// The real window, played as a person would: under a virtual X display (CTest runs this through
// xvfb-run), `outpost` starts on a fresh save, xdotool clicks its buttons, and after the next
// save tick the window is closed and the save file is read back.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "apps/common/compose.h"
#include "apps/common/session.h"
#include "engine/render/draw_list.h"
#include "engine/store/staged_store.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace outpost {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What a player does, in order, and what the save holds afterwards. Each story plays on a
// fresh save.
struct Click {
  const char* button;
  int times;
};
struct Saved {
  const char* key;
  double value;
};
struct Story {
  const char* name;
  std::vector<Click> clicks;
  std::vector<Saved> saved;
};

void PrintTo(const Story& story, std::ostream* out) {
  *out << story.name;
}

const Story kStories[] = {
    {"Taps", {{"TAP_BUTTON", 3}}, {{"CASH", 3}}},
    // The first item of the shop costs 5 $ and adds 2 $ a tap and 1 $ a second.
    {"ShopItem",
     {{"TAP_BUTTON", 7}, {"SHOP_BUTTON", 1}, {"SECURITY_GUARD_BUTTON", 1}},
     {{"SECURITY_GUARD_LVL", 1}, {"CASH_CLICK", 3}, {"CASH_SEC", 1}}},
    // The settings panel's code goes through the system's clipboard; confirmed, the import
    // starts the game again over the code's 4 $, not the 7 $ played since.
    {"SaveCode",
     {{"TAP_BUTTON", 4},
      {"SETTINGS_BUTTON", 1},
      {"EXPORT_BUTTON", 1},
      {"SETTINGS_CLOSE_BUTTON", 1},
      {"TAP_BUTTON", 3},
      {"SETTINGS_BUTTON", 1},
      {"IMPORT_BUTTON", 1},
      {"CONFIRM_BUTTON", 1}},
     {{"CASH", 4}}},
};

// The twin's clipboard, so that its panel lays out the confirmation as the game's does.
struct TwinClipboard final : app::SettingsHost {
  std::string text;
  void CopyCode(std::string_view code) override { text.assign(code); }
  std::optional<std::string> PasteCode() override { return text; }
  void ReplaceSave(const save::SaveSnapshot&) override {}
};

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

std::optional<double> StoredNumber(const fs::path& file, const char* key) {
  sqlite3* db = nullptr;
  std::optional<double> value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
      if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_double(stmt, 0);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return value;
}

class Window : public ::testing::TestWithParam<Story> {
 protected:
  void SetUp() override {
    // A twin of the game, played along in step, tells where each button is when it is clicked
    // (a panel may have slid in by then).
    app::SessionOptions options;
    options.scene = std::string(OUTPOST_SOURCE_DIR) + "/assets/scene.json";
    options.locale = {"en", '.'};
    twin_ = app::Session::Create(options, twin_store_, nullptr);
    ASSERT_NE(twin_, nullptr);
    twin_->settings_panel().SetHost(&twin_clipboard_);
    twin_->engine().Start();
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void Start() {
    std::vector<std::string> args = {OUTPOST_BINARY, "--store", store_.string(),
                                     "--system-language", "en"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    window_ =
        Output("timeout 30 xdotool search --sync --onlyvisible --name '^Outpost$' | head -n 1");
    while (!window_.empty() && window_.back() == '\n') window_.pop_back();
    ASSERT_FALSE(window_.empty()) << "no window called Outpost appeared";
    const std::string geometry = Output("xdotool getwindowgeometry --shell " + window_);
    auto number = [&](const char* name) {
      const auto at = geometry.find(std::string(name) + "=");
      return at == std::string::npos ? 0.0f
                                     : std::stof(geometry.substr(at + std::strlen(name) + 1));
    };
    width_ = number("WIDTH");
    height_ = number("HEIGHT");
    ASSERT_GT(width_, 0) << geometry;
    ASSERT_GT(height_, 0) << geometry;
    // The first save tick, a second into the game, says the window's loop is running.
    for (int i = 0; i < 300 && !StoredNumber(store_, "CASH"); ++i) {
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(StoredNumber(store_, "CASH").has_value()) << "the game never saved";
  }

  // Clicks the button's centre, in the window as the game lays it out, and lets a second pass.
  void ClickOn(const Click& click) {
    engine::Node* node = twin_->scene().Find(click.button);
    ASSERT_NE(node, nullptr) << "no object " << click.button;
    ASSERT_TRUE(node->Visible()) << click.button << " is not on screen";
    const engine::render::Rect r = engine::render::CanvasRect(*node);
    const auto v = app::GameViewport(*twin_, width_, height_);
    const int x = static_cast<int>(v.x + v.scale * (r.x + r.w / 2));
    const int y = static_cast<int>(v.y + v.scale * (r.y + r.h / 2));
    const std::string command = "xdotool mousemove --window " + window_ + " " + std::to_string(x) +
                                " " + std::to_string(y) + " click --repeat " +
                                std::to_string(click.times) + " --delay 100 1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (int i = 0; i < click.times; ++i) twin_->engine().Tap(*node);
    for (int i = 0; i < 60; ++i) twin_->engine().Frame(1.0 / 60);
    std::this_thread::sleep_for(1s);
  }

  testing::TempFolder dir_{"outpost-window"};
  const fs::path store_ = dir_ / "save.db";
  engine::MemoryStore twin_store_;
  TwinClipboard twin_clipboard_;
  std::unique_ptr<app::Session> twin_;
  pid_t pid_ = -1;
  std::string window_;
  float width_ = 0, height_ = 0;
};

TEST_P(Window, ClicksReachTheGameAndTheSaveTickKeepsThem) {
  const Story& story = GetParam();
  Start();
  for (const Click& click : story.clicks) ClickOn(click);
  // The save tick runs every second of game time; give it a few.
  for (const Saved& saved : story.saved) {
    std::optional<double> value;
    for (int i = 0; i < 100 && value != saved.value; ++i) {
      value = StoredNumber(store_, saved.key);
      if (value != saved.value) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(value, saved.value) << saved.key;
  }

  // Closing the window is a quit; there is no shutdown save, the tick has written already.
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  for (const Saved& saved : story.saved) {
    EXPECT_EQ(StoredNumber(store_, saved.key), saved.value) << saved.key;
  }
}

INSTANTIATE_TEST_SUITE_P(Stories, Window, ::testing::ValuesIn(kStories),
                         [](const ::testing::TestParamInfo<Story>& param) {
                           return std::string(param.param.name);
                         });

// The game, with its stderr in a file.
pid_t SpawnGame(const fs::path& store, const fs::path& err) {
  std::vector<std::string> args = {OUTPOST_BINARY, "--store", store.string(), "--system-language",
                                   "en"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::size_t Count(const fs::path& file, const std::string& what) {
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

template <typename Ready>
bool WaitFor(Ready ready) {
  for (int i = 0; i < 300; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// Two windows on one save: the second one says, once, that it plays without saving; the first
// finds its save deleted under it and says that once too, writing the whole game again.
TEST(TwoWindows, EachFaultOfTheSaveIsToldOnceOnStderr) {
  testing::TempFolder dir{"outpost-two-windows"};
  const fs::path store = dir / "save.db";
  struct Game {
    pid_t pid;
    ~Game() {
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  };
  Game first{SpawnGame(store, dir / "first.txt")};
  ASSERT_GT(first.pid, 0);
  ASSERT_TRUE(WaitFor([&] { return StoredNumber(store, "CASH").has_value(); }));

  Game second{SpawnGame(store, dir / "second.txt")};
  ASSERT_GT(second.pid, 0);
  const std::string window = Output("timeout 30 xdotool search --sync --onlyvisible --pid " +
                                    std::to_string(second.pid) + " | head -n 1");
  ASSERT_FALSE(window.empty()) << "the second copy opened no window";
  std::this_thread::sleep_for(2s);  // its save ticks come and go
  EXPECT_EQ(Count(dir / "second.txt", "save.db' is in use by another copy of the game"), 1u);

  fs::remove(store);
  EXPECT_TRUE(WaitFor([&] { return StoredNumber(store, "CASH").has_value(); }));
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(Count(dir / "first.txt", "was deleted or replaced"), 1u);
  EXPECT_TRUE(StoredNumber(store, "LANGUAGE").has_value()) << "the whole game is written again";
}

}  // namespace
}  // namespace outpost
