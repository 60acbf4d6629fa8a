// What reading the game's JSON costs: the whole real scene loaded into the game's components
// (every part, every check), and the largest part parsed by our reader beside the library's own
// parser, to show what the limits and the repeated-key check add.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/json/json_reader.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "game/game.h"

namespace outpost::engine {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(OUTPOST_SOURCE_DIR) / "assets";

void LoadTheRealScene(benchmark::State& state) {
  for (auto _ : state) {
    GameComponents components;
    Registry registry;
    for (Component* c : components.All()) registry.Add(*c);
    LoadResult result = LoadScene(kAssets / "scene.json", registry);
    if (!result.ok()) state.SkipWithError("the real scene does not load");
    benchmark::DoNotOptimize(result.scene);
  }
}
BENCHMARK(LoadTheRealScene)->Name("load the real scene")->Unit(benchmark::kMillisecond);

std::string ShopPart() {
  std::string why;
  return json::ReadFile(kAssets / "parts" / "shop.json", why).value_or("");
}

void ParseWithOurReader(benchmark::State& state) {
  const std::string text = ShopPart();
  for (auto _ : state) {
    std::vector<Problem> problems;
    benchmark::DoNotOptimize(json::Parse(text, "shop.json", problems));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseWithOurReader)->Name("parse parts/shop.json/our reader");

void ParseWithTheLibrary(benchmark::State& state) {
  const std::string text = ShopPart();
  for (auto _ : state) {
    benchmark::DoNotOptimize(json::Json::parse(text, nullptr, true, true));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseWithTheLibrary)->Name("parse parts/shop.json/the library's parser");

}  // namespace
}  // namespace outpost::engine
