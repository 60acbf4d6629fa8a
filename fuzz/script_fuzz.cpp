// Fuzz target: any text as a runner script, played on the real game over an in-memory store
// through the runner's own entry points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "apps/sim/runner.h"

namespace {

// Long scripts are sound but only take long (a day of game time is five million frames), and
// each restart loads the scene again: scripts that wait more than a minute of game time in all
// or restart more than a few times are left out, so that each run stays short. Amounts no
// runner can play (not a number, not positive, past 1e19: more frames than 64 bits count) still
// run, to be refused.
bool Quick(std::string_view text) {
  constexpr double kMaxSeconds = 60;
  constexpr int kMaxRestarts = 3;
  double seconds = 0;
  int restarts = 0;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string command, amount;
    words >> command >> amount;
    if (command == "restart" && ++restarts > kMaxRestarts) return false;
    if (command != "wait" && command != "frames") continue;
    char* end = nullptr;
    const double v = std::strtod(amount.c_str(), &end);
    if (end == amount.c_str() || !(v > 0) || v >= 1e19) continue;
    seconds += command == "wait" ? v : v / 60;
    if (seconds > kMaxSeconds) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!Quick(text)) return 0;
  outpost::sim::RunnerOptions options;
  options.scene = OUTPOST_SOURCE_DIR "/assets/scene.json";
  std::ostringstream out, err;
  outpost::sim::Runner runner(options, out, err);
  if (runner.Start() != outpost::sim::kOk) std::abort();  // the real scene always starts
  runner.RunScript(text, "fuzz.sim");
  return 0;
}
