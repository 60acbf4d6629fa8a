// What reading the game's JSON costs: the game started on its real files (every part, every
// check), and the largest part parsed by our reader beside the library's own
// parser, to show what the limits and the repeated-key check add.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/common/session.h"
#include "engine/json/json_reader.h"
#include "engine/store/staged_store.h"

namespace outpost::engine {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(OUTPOST_SOURCE_DIR) / "assets";

// Everything the game reads before its first picture, as every front-end starts it: the
// purchase settings, the scene with all its parts, the ad settings, and the checks between them.
void StartOnTheRealFiles(benchmark::State& state) {
  for (auto _ : state) {
    MemoryStore store;
    app::SessionOptions options;
    options.scene = kAssets / "scene.json";
    std::vector<Problem> problems;
    std::unique_ptr<app::Session> session = app::Session::Create(options, store, &problems);
    if (!session) {
      state.SkipWithError(("the game does not start: " + problems.at(0).ToString()).c_str());
      break;
    }
    benchmark::DoNotOptimize(session);
  }
}
BENCHMARK(StartOnTheRealFiles)
    ->Name("start the game on the real files")
    ->Unit(benchmark::kMillisecond);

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
