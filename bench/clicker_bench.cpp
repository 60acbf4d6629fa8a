// The economy's frame step on the real scene: five readouts and the offers, every frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "apps/common/session.h"
#include "engine/store/staged_store.h"

namespace {

void BM_ClickerFrameStep(benchmark::State& state) {
  outpost::engine::MemoryStore store;
  outpost::app::SessionOptions options;
  options.scene = std::filesystem::path(OUTPOST_SOURCE_DIR) / "assets" / "scene.json";
  auto session = outpost::app::Session::Create(options, store, nullptr);
  if (!session) {
    state.SkipWithError("scene did not load");
    return;
  }
  session->engine().Start();
  auto& clicker = session->components().clicker;
  clicker.CASH_SEC = 12345;
  clicker.RP_SEC = 678;
  float cash = 1;
  for (auto _ : state) {
    // A changing balance, so every frame formats a new text, as in play.
    cash = cash > 1e11f ? 1 : cash * 1.001f + 1;
    clicker.CASH = cash;
    clicker.Step();
    benchmark::DoNotOptimize(clicker.CASH_STRING.data());
  }
}
BENCHMARK(BM_ClickerFrameStep);

}  // namespace
