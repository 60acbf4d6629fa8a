// outpost-sim: the real game without a window, driven by scripts.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/common/game_files.h"
#include "apps/sim/runner.h"
#include "engine/printable.h"
#include "platform/number_text.h"

namespace {

// Shared by --help, which prints it to standard output and ends with 0, and by BadOption, which
// prints it to standard error under its message. Nothing ties this text to the chain of option
// tests in main, so a new option has to be added in both places.
constexpr const char* kUsage =
    "usage: outpost-sim [--store PATH] [--scene PATH] [--dt SECONDS] [--system-language TAG]\n"
    "                   [--decimal CHAR] [--seed N] [--dev] SCRIPT...   (SCRIPT - reads stdin)\n"
    "  the player's settings as a file (in memory without it): [--settings PATH]\n"
    "  the simulated ad network, over ads.json beside the scene:\n"
    "                   [--ads-rewarded available|unavailable] [--ads-fill SHARE]\n"
    "                   [--ads-interstitial-seconds S] [--ads-video-seconds S]\n"
    "  the simulated app store, over purchases.json beside the scene:\n"
    "                   [--purchases approve|cancel|fail|player] [--purchases-seconds S]\n"
    "  the playing bot, before the scripts (which may then be left out):\n"
    "                   [--autoplay HOURS] [--taps-per-second N] [--autoplay-csv FILE]\n"
    "                   [--autoplay-timer-videos]\n"
    "  objects that must never overlap on screen, checked after every frame:\n"
    "                   [--apart NAME,NAME...]\n";

// Hands the exit code back instead of ending the process, so main can refuse an option with a
// single return. Messages often quote an argument just as it was typed, hence the pass through
// Printable.
int BadOption(const std::string& message) {
  std::cerr << "outpost-sim: "
            << outpost::engine::Printable(message, outpost::engine::Shown::kWhole) << "\n"
            << kUsage;
  return outpost::sim::kBadInput;
}

}  // namespace

// Options are read left to right, then checked against each other, then the scripts are loaded,
// and only then does the runner start. The bot plays before the scripts, and the first step with a
// nonzero code ends the program with that code.
int main(int argc, char** argv) {
  using outpost::sim::RunnerOptions;
  RunnerOptions options;
  // A game scene that is not found becomes an empty path here and is refused only after the loop,
  // because a later --scene may still supply one.
  options.scene = outpost::app::FindGameScene(outpost::app::ProgramFolder(argv[0])).value_or("");
  std::vector<std::string> scripts;
  std::optional<outpost::sim::AutoplayOptions> autoplay;
  // Creates the bot's options when the first bot option asks for them, so the options can come in
  // any order, and a filled `autoplay` tells the checks after the loop that a bot was asked for.
  auto bot = [&]() -> outpost::sim::AutoplayOptions& {
    if (!autoplay) autoplay.emplace();
    return *autoplay;
  };
  // The number must be the whole text: for "2x" strtod stops at the x, short of the end, and the
  // text is refused. An empty text needs its own test, since there the stop and the end are the
  // same place. "nan" and an overflowing "1e999" fail isfinite.
  auto positive = [](const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out) && out > 0;
  };
  bool hours_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument and moves `i` past it, so the loop does not read it again as an
    // option or a script. It does not look at a leading dash: `--dt -1` reaches the check for a
    // positive number, which refuses it.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << "script commands, one a line ('#' starts a comment):\n"
                << outpost::sim::ScriptCommands();
      return 0;
    } else if (arg == "--store") {
      if (!value(v)) return BadOption("--store needs a path");
      options.store = v;
    } else if (arg == "--settings") {
      if (!value(v) || v.empty()) return BadOption("--settings needs a path");
      options.settings = v;
    } else if (arg == "--scene") {
      if (!value(v)) return BadOption("--scene needs a path");
      options.scene = v;
    } else if (arg == "--dt") {
      if (!value(v)) return BadOption("--dt needs a number of seconds");
      char* end = nullptr;
      double dt = std::strtod(v.c_str(), &end);
      // An empty text passes the end test but reads as 0, which the last condition refuses. "0.1s"
      // fails at the s.
      if (end != v.c_str() + v.size() || !std::isfinite(dt) || dt <= 0) {
        return BadOption("--dt " + v + ": not a positive number of seconds");
      }
      if (dt > outpost::engine::Engine::kMaxFrameTime) {
        return BadOption("--dt " + v + " is above the frame-time cap of 1/3 s");
      }
      // Below the timed calls' tolerance, frames would pass without their time adding up.
      if (dt < outpost::engine::TimedCalls::kTolerance) {
        return BadOption("--dt " + v + " is below the shortest frame time of a microsecond");
      }
      options.dt = dt;
    } else if (arg == "--system-language") {
      if (!value(v) || v.empty()) return BadOption("--system-language needs a tag such as ru-RU");
      options.system_language = v;
    } else if (arg == "--decimal") {
      if (!value(v) || (v != "." && v != ",")) return BadOption("--decimal needs . or ,");
      options.decimal = v[0];
    } else if (arg == "--seed") {
      if (!value(v)) return BadOption("--seed needs a number");
      char* end = nullptr;
      unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
      // strtoull reads nothing from an empty text and leaves `end` at its end, so without the
      // first test an empty argument would count as seed 0.
      if (v.empty() || end != v.c_str() + v.size())
        return BadOption("--seed " + v + ": not a number");
      options.seed = seed;
    } else if (arg.starts_with("--ads-")) {
      if (!value(v)) return BadOption(arg + " needs a value");
      // Dropping the 6 characters of "--ads-" leaves the setting's own name, so "--ads-fill"
      // arrives as "fill". A result that holds a value is the message of a refusal.
      if (auto wrong =
              outpost::engine::SetAdOption(std::string_view(arg).substr(6), v, options.ads)) {
        return BadOption(*wrong);
      }
    } else if (arg == "--purchases" || arg.starts_with("--purchases-")) {
      if (!value(v)) return BadOption(arg + " needs a value");
      // The bare option passes an empty name. Otherwise the 12 characters of "--purchases-" are
      // dropped, so "--purchases-seconds" arrives as "seconds".
      const std::string_view name =
          arg == "--purchases" ? std::string_view() : std::string_view(arg).substr(12);
      if (auto wrong = outpost::engine::SetPurchaseOption(name, v, options.purchases)) {
        return BadOption(*wrong);
      }
    } else if (arg == "--dev") {
      options.dev = true;
    } else if (arg == "--autoplay") {
      if (!value(v) || !positive(v, bot().hours))
        return BadOption("--autoplay needs a number of hours");
      hours_given = true;
    } else if (arg == "--taps-per-second") {
      double taps = 0;
      if (!value(v) || !positive(v, taps))
        return BadOption("--taps-per-second needs a number above 0");
      bot().taps_per_second = taps;
    } else if (arg == "--autoplay-csv") {
      if (!value(v) || v.empty()) return BadOption("--autoplay-csv needs a file");
      bot().csv = v;
    } else if (arg == "--autoplay-timer-videos") {
      bot().timer_videos = true;
    } else if (arg == "--apart") {
      if (!value(v) || v.empty()) return BadOption("--apart needs object names, such as A,B");
      std::size_t at = 0;
      // The bound is <= so that a trailing comma is caught. "A,B" gives A, then B, and ends with
      // `at` at 4, past the size of 3. "A," gives A and sets `at` to 2, equal to the size, so one
      // more turn finds the empty name and refuses it.
      while (at <= v.size()) {
        const std::size_t comma = std::min(v.find(',', at), v.size());
        if (comma == at) return BadOption("--apart " + v + ": an empty name");
        options.apart.push_back(v.substr(at, comma - at));
        at = comma + 1;
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      // A lone "-" does not come here but joins the scripts as standard input. A script file whose
      // name starts with a dash has to be given with a folder, such as ./-x.
      return BadOption("unknown option " + arg);
    } else {
      scripts.push_back(arg);
    }
  }
  // The other bot options fill `autoplay` too, so only `hours_given` shows whether a length was
  // set.
  if (autoplay && !hours_given) return BadOption("the bot's options need --autoplay HOURS");
  if (scripts.empty() && !autoplay) return BadOption("no script given");
  if (options.scene.empty()) return BadOption(outpost::app::kNoGameScene);

  // Read every script first, so a missing file stops before anything runs.
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& path : scripts) {
    std::stringstream buffer;
    if (path == "-") {
      // Standard input is read to its end before the game starts, so no typed command runs until
      // the input is closed.
      buffer << std::cin.rdbuf();
      texts.emplace_back("-", buffer.str());
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::cerr << outpost::engine::Printable(path, outpost::engine::Shown::kWhole)
                << ": cannot read the script\n";
      return outpost::sim::kBadInput;
    }
    // An empty file inserts nothing, which sets the buffer's failbit, but str() still gives an
    // empty text and the script then passes with no lines run.
    buffer << in.rdbuf();
    texts.emplace_back(path, buffer.str());
  }

  outpost::sim::Runner runner(options, std::cout, std::cerr);
  if (int code = runner.Start()) return code;
  if (autoplay) {
    if (int code = runner.Autoplay(*autoplay)) return code;
  }
  // One runner plays them all, so each script goes on from the game, store and clipboard that the
  // bot or the script before it left.
  for (const auto& [name, text] : texts) {
    if (int code = runner.RunScript(text, name)) return code;
  }
  return 0;
}
