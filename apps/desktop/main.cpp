// outpost: the desktop game.
#include <iostream>
#include <string>
#include <vector>

#include "apps/desktop/options.h"
#include "apps/desktop/run.h"

int main(int argc, char** argv) {
  using namespace outpost::desktop;
  std::string error;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::optional<Options> options = ParseOptions(args, OUTPOST_DEFAULT_SCENE, &error);
  if (!options) {
    std::cerr << "outpost: " << error << "\n" << kUsage;
    return kBadInput;
  }
  if (options->help) {
    std::cout << kUsage;
    return kOk;
  }
  return options->script ? RunScript(*options) : RunWindow(*options);
}
