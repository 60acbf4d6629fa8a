// The game's own scene loads clean, and a copy broken in each way a designer could break it is
// refused with every problem named by file and place, all at once.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "apps/common/session.h"
#include "apps/sim/runner.h"
#include "engine/store/staged_store.h"

#include "tests/support/temp_folder.h"

namespace outpost {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(OUTPOST_SOURCE_DIR) / "assets";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Fault {
  const char* file;  // under assets/
  const char* find;
  const char* replace;
  const char* expected;               // "PATH: MESSAGE" as reported
  const char* reported_in = nullptr;  // the file it is reported against, when not `file`
};

// One of each kind: a duplicate name, a binding to no operation, a misspelt field (and so a field
// not set), a reference to no object, a clip a component plays that its player lacks, and a part
// that is not JSON.
const Fault kFaults[] = {
    {"parts/shell.json", "\"NAME\": \"RP_TEXT\"", "\"NAME\": \"CASH_TEXT\"",
     "/objects/0/children/2/with/NAME: object name CASH_TEXT is already used"},
    {"parts/home.json", "\"actions\": [\"Clicker.CLICK\",", "\"actions\": [\"Clicker.CLIK\",",
     "/button/actions/0: component Clicker has no operation CLIK"},
    {"parts/home.json", "\"CASH_CLICK\": 1,", "\"CASH_CLIK\": 1,",
     "/components/Clicker/fields/CASH_CLIK: component Clicker has no field CASH_CLIK"},
    {"parts/home.json", "", "", "/components/Clicker/fields: field Clicker.CASH_CLICK is not set"},
    {"parts/events.json", "\"OK_BUTTON_1\": \"OK_BUTTON_1\"", "\"OK_BUTTON_1\": \"OK_BUTON_1\"",
     "/components/Event/fields/OK_BUTTON_1: no object named OK_BUTON_1"},
    {"parts/offers.json", "\"ADS_PANEL_LEFT\": { \"tracks\"", "\"ADS_PANEL_SLIDE\": { \"tracks\"",
     "/components/Clicker/fields/ADS_PANEL: object ADS_PANEL has no clip ADS_PANEL_LEFT",
     "parts/home.json"},
    {"parts/trophy_panel.json", "{", "{ ,", "not valid JSON: line"},
};

class RealSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(kAssets, dir_, fs::copy_options::recursive); }

  std::vector<engine::Problem> Load(const fs::path& scene) {
    engine::MemoryStore store;
    app::SessionOptions options;
    options.scene = scene;
    std::vector<engine::Problem> problems;
    auto session = app::Session::Create(options, store, &problems);
    EXPECT_EQ(session == nullptr, !problems.empty());
    return problems;
  }

  testing::TempFolder folder_{"outpost-scene"};
  const fs::path dir_ = folder_.path();
};

TEST_F(RealSceneTest, TheGamesSceneLoadsClean) {
  for (const auto& p : Load(kAssets / "scene.json")) ADD_FAILURE() << p.ToString();
}

TEST_F(RealSceneTest, EveryFaultIsReportedAtOnceAndTheGameDoesNotStart) {
  for (const Fault& fault : kFaults) {
    if (*fault.find == '\0') continue;
    const fs::path file = dir_ / fault.file;
    std::string text = Read(file);
    const auto at = text.find(fault.find);
    ASSERT_NE(at, std::string::npos) << fault.file << " no longer holds " << fault.find;
    text.replace(at, std::strlen(fault.find), fault.replace);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }
  std::vector<engine::Problem> problems = Load(dir_ / "scene.json");
  std::string all;
  for (const auto& p : problems) all += p.ToString() + "\n";
  for (const Fault& fault : kFaults) {
    const std::string where =
        (dir_ / (fault.reported_in ? fault.reported_in : fault.file)).string() + ": ";
    bool found = false;
    for (const auto& p : problems) {
      std::string line = p.ToString();
      found = found || (line.starts_with(where) && line.find(fault.expected) != std::string::npos);
    }
    EXPECT_TRUE(found) << "missing " << fault.file << ": " << fault.expected << "\nreported:\n"
                       << all;
  }

  std::ostringstream out, err;
  sim::RunnerOptions options;
  options.scene = dir_ / "scene.json";
  sim::Runner runner(options, out, err);
  EXPECT_EQ(runner.Start(), sim::kBadInput);
  EXPECT_NE(err.str().find("the game does not start"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace outpost
