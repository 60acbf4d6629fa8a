// Where a front-end finds the game's own files when no --scene names them: beside the program,
// in the checkout above a build folder, or where `cmake --install` puts them. Nothing is compiled
// in as an absolute path, so a moved checkout or an installed copy finds its own.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace outpost::app {

inline constexpr const char* kNoGameScene =
    "cannot find the game's scene (assets/scene.json beside the program, one folder up, or "
    "installed); give --scene PATH";

/// The folder of the running program (argv0 when the system does not say).
std::filesystem::path ProgramFolder(const char* argv0);

/// The places looked at for the game's scene, in order, for a program in `program_folder`.
std::vector<std::filesystem::path> GameSceneCandidates(const std::filesystem::path& program_folder);

/// The first of GameSceneCandidates that is there; null when none is.
std::optional<std::filesystem::path> FindGameScene(const std::filesystem::path& program_folder);

}  // namespace outpost::app
