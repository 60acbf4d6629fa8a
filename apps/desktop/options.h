// The command line of `outpost`, the desktop game.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/device.h"

namespace outpost::desktop {

inline constexpr const char* kUsage =
    "usage: outpost [--store PATH] [--scene PATH] [--system-language TAG] [--dev]\n"
    "       outpost --script FILE --shots DIR [--size WxH] [--store PATH] [--scene PATH]\n"
    "               [--system-language TAG] [--dev]\n"
    "\n"
    "Plays the game in a window. The save is $XDG_DATA_HOME/outpost/save.db (without\n"
    "XDG_DATA_HOME: ~/.local/share/outpost/save.db) unless --store names another file.\n"
    "\n"
    "  --store PATH            the save file to use\n"
    "  --scene PATH            the scene file to play (default: the game's own)\n"
    "  --system-language TAG   the system language the first run chooses from, such as ru-RU\n"
    "                          (default: from the locale)\n"
    "  --dev                   developer mode: key M wipes the save, keys 1/2/3 run game time\n"
    "                          at x1/x10/x60, F1 shows the live fields, timed calls and saved "
    "keys\n"
    "  --script FILE           play a script of outpost-sim commands without a window, and\n"
    "  --shots DIR             write DIR/NAME.png at each 'shot NAME' line (the store is in\n"
    "                          memory unless --store is given)\n"
    "  --size WxH              the shots' size in pixels, such as 1170x2532 for a phone\n"
    "                          (default: the canvas, with the ad banner's strip above it)\n"
    "  --help                  this text\n";

struct Options {
  std::filesystem::path scene;
  std::optional<std::filesystem::path> store;
  std::optional<std::string> system_language;
  bool dev = false;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> shots;
  /// The shots' size in pixels; without it, the canvas's own.
  int shot_width = 0, shot_height = 0;
  bool help = false;
};

/// Null with `error` set when the command line is wrong.
std::optional<Options> ParseOptions(const std::vector<std::string>& args,
                                    std::filesystem::path default_scene, std::string* error);

/// The locale's language and decimal separator, the language replaced by --system-language.
engine::LocaleInfo LocaleFor(const Options& options);

/// $XDG_DATA_HOME/outpost/save.db, else $HOME/.local/share/outpost/save.db; empty when neither
/// is set.
std::filesystem::path DefaultStorePath(const char* xdg_data_home, const char* home);

}  // namespace outpost::desktop
