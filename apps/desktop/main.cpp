// outpost: the desktop game.
#include <iostream>
#include <string>
#include <vector>

#include "apps/common/game_files.h"
#include "apps/desktop/options.h"
#include "apps/desktop/run.h"

int main(int argc, char** argv) {
  using namespace outpost::desktop;
  std::string error;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::filesystem::path scene =
      outpost::app::FindGameScene(outpost::app::ProgramFolder(argv[0])).value_or("");
  const std::optional<Options> options = ParseOptions(args, scene, &error);
  if (!options) {
    std::cerr << "outpost: " << error << "\n" << kUsage;
    return kBadInput;
  }
  if (options->help) {
    std::cout << kUsage;
    return kOk;
  }
  if (options->scene.empty()) {
    std::cerr << "outpost: " << outpost::app::kNoGameScene << "\n";
    return kBadInput;
  }
  return options->script ? RunScript(*options) : RunWindow(*options);
}
