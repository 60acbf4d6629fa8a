// The programs find the game's scene from where they are, not from where they were built.
#include "apps/common/game_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tests/support/temp_folder.h"

namespace outpost::app {
namespace {

namespace fs = std::filesystem;

class GameFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root_ / "bin"); }

  fs::path Scene(const fs::path& folder) {
    fs::create_directories(root_ / folder);
    std::ofstream(root_ / folder / "scene.json") << "{}";
    return root_ / folder / "scene.json";
  }

  // Declared before root_, which is initialised from it: members are built in declaration order.
  testing::TempFolder folder_{"outpost-files"};
  const fs::path root_ = folder_.path();
};

// Scenes are added from the last place looked in to the first, and the earlier ones stay on disk,
// so each new expectation shows the newcomer winning over them. Path equality compares spelling,
// so a result still written as bin/../assets would not match.
TEST_F(GameFilesTest, BesideTheProgramThenOneFolderUpThenInstalled) {
  EXPECT_EQ(FindGameScene(root_ / "bin"), std::nullopt);
  const fs::path installed = Scene("share/outpost/assets");
  EXPECT_EQ(FindGameScene(root_ / "bin"), installed);
  const fs::path checkout = Scene("assets");
  EXPECT_EQ(FindGameScene(root_ / "bin"), checkout);
  const fs::path beside = Scene("bin/assets");
  EXPECT_EQ(FindGameScene(root_ / "bin"), beside);
}

TEST_F(GameFilesTest, AFolderNamedLikeTheSceneIsNotTheScene) {
  // The directory is itself named scene.json, in the place that wins over the others, so a bare
  // existence check would accept it.
  fs::create_directories(root_ / "bin" / "assets" / "scene.json");
  EXPECT_EQ(FindGameScene(root_ / "bin"), std::nullopt);
}

TEST(ProgramFolderTest, IsTheFolderOfTheRunningProgram) {
  EXPECT_EQ(ProgramFolder(nullptr), fs::path(OUTPOST_TESTS_BINARY).parent_path());
}

}  // namespace
}  // namespace outpost::app
