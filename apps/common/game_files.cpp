/*
 * Finds the game's scene file by trying a fixed list of places relative to the running program's
 * folder.
 */
#include "apps/common/game_files.h"

#include <system_error>

namespace outpost::app {

namespace fs = std::filesystem;

fs::path ProgramFolder(const char* argv0) {
  std::error_code error;
  // Linux links this path to the running executable. Where it cannot be read, argv0 is resolved
  // against the current folder instead.
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) {
    program = fs::weakly_canonical(fs::absolute(argv0 ? argv0 : "", error), error);
  }
  return program.parent_path();
}

std::vector<fs::path> GameSceneCandidates(const fs::path& program_folder) {
  return {
      program_folder / "assets" / "scene.json",
      program_folder.parent_path() / "assets" / "scene.json",
      // The data folder, relative to the installed programs' folder (from the build's install
      // layout).
      (program_folder / OUTPOST_INSTALLED_ASSETS / "scene.json").lexically_normal(),
  };
}

std::optional<fs::path> FindGameScene(const fs::path& program_folder) {
  for (const fs::path& candidate : GameSceneCandidates(program_folder)) {
    std::error_code error;
    // The error_code overload does not throw, so a place that cannot be examined counts as absent
    // and the search goes on.
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

}  // namespace outpost::app
