// The headless runner: plays the real game on a fixed frame time from scripts, one command a
// line, and checks what it finds. Exit codes: 0 all held, 1 an expect failed, 2 a bad script,
// option or scene, 3 a fault in the game's code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/session.h"
#include "apps/sim/apart.h"
#include "apps/sim/autoplay.h"
#include "engine/ads/ad_settings.h"
#include "engine/purchases/purchase_settings.h"
#include "engine/settings/settings_store.h"
#include "engine/store/staged_store.h"

namespace outpost::sim {

class Runner;

struct RunnerOptions {
  std::optional<std::filesystem::path> store;  // a SQLite file; in memory without it
  /// The player's settings as a file; in memory without it, so scenarios stay apart.
  std::optional<std::filesystem::path> settings;
  std::filesystem::path scene;
  double dt = 1.0 / 60.0;
  std::string system_language = "en";
  char decimal = '.';
  /// Seeds every chance the ad network takes.
  std::uint64_t seed = 0;
  /// Ad network settings from the command line, over those of ads.json beside the scene.
  engine::AdOverrides ads;
  /// App store settings from the command line, over those of purchases.json beside the scene.
  engine::PurchaseOverrides purchases;
  bool dev = false;
  /// Called at each `shot NAME` line; the headless runner has none and ignores the line.
  std::function<void(Runner& runner, std::string_view name)> shot;
  /// Called at each `tap OBJECT` line in place of the engine's own tap, so that the desktop's
  /// screenshots tap through the game's input; the headless runner has none.
  std::function<void(Runner& runner, engine::Node& button)> tap;
  /// Called each time a game is made, at the start and at every restart, before it starts: what
  /// a front-end keeps of a game goes with the game.
  std::function<void(Runner& runner)> made;
  /// Named objects that must never overlap on screen, checked after every frame (the bot's and
  /// the scripts'); the first overlap stops the run as a failed expect.
  std::vector<std::string> apart;
};

/// The settings panel's clipboard, and the import it confirmed, as the runner plays them.
struct RunnerClipboard final : app::SettingsHost {
  std::string text;
  std::optional<save::SaveSnapshot> replacing;

  void CopyCode(std::string_view code) override { text.assign(code); }
  std::optional<std::string> PasteCode() override { return text; }
  void ReplaceSave(const save::SaveSnapshot& snapshot) override { replacing = snapshot; }
};

enum ExitCode { kOk = 0, kExpectFailed = 1, kBadInput = 2, kGameFault = 3 };

/// The script commands, one usage line each, for --help.
std::string ScriptCommands();

class Runner {
 public:
  Runner(RunnerOptions options, std::ostream& out, std::ostream& err);
  ~Runner();

  /// Plays `options.hours` of game time with the playing bot, printing its timeline.
  int Autoplay(const AutoplayOptions& options);

  /// Opens the store and starts the game at time 0.
  int Start();
  /// Runs one script; `file` names it in messages.
  int RunScript(std::string_view text, const std::string& file);

  /// The state as one line of JSON.
  std::string Dump();
  app::Session& session() { return *session_; }
  engine::StagedStore& store() { return *store_; }
  /// The app store's record of transactions: beside the save file, or in memory without one.
  engine::StagedStore& purchase_record() { return *record_; }
  /// The player's settings, kept across restarts like the committed save.
  engine::MemorySettings& settings() { return *settings_; }
  RunnerClipboard& clipboard() { return clipboard_; }

  /// One script line being run (apps/sim/step.h).
  struct Step;

 private:
  int Boot();
  int Restart();
  void RunFrames(std::uint64_t count);
  /// After a frame: refuses the line if two of the objects kept apart overlap.
  void CheckApart();
  /// Frames while the game runs; while it is paused the time passes for the ad network alone.
  void Wait(double seconds);
  /// An import the settings panel confirmed replaces the save once its line is over, and the
  /// game starts again over it.
  void FinishImport();
  /// Where the store's reports go: stderr, and the running game's debug log.
  engine::StoreReport StoreReporter();

  RunnerOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<engine::StagedStore> store_;
  std::unique_ptr<engine::StagedStore> record_;
  std::unique_ptr<engine::SettingsFile> settings_file_;
  std::unique_ptr<engine::MemorySettings> settings_;
  RunnerClipboard clipboard_;
  std::unique_ptr<app::Session> session_;
  /// The last code `export` printed, for an `import` without one.
  std::string exported_;
  std::unique_ptr<ApartCheck> apart_;
};

}  // namespace outpost::sim
