// A frame of the real game in the middle of a session, as every front-end pays for it: the
// engine's frame step, the picture laid out as a draw list, and its damage. Allocations are
// counted by replacing the global operator new: once warm, a frame allocates nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>

#include "apps/common/compose.h"
#include "apps/sim/runner.h"
#include "engine/render/draw_list.h"
#include "engine/render/overlays.h"
#include "engine/render/text_widths.h"

namespace {

std::atomic<std::size_t> allocations{0};

}  // namespace

// Replaced as a pair, so each delete frees what its new took.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using namespace outpost;
namespace render = engine::render;

// Measures by letter, as a shaper would, behind the front-ends' cache of widths.
class ShapedMetrics final : public render::TextMetrics {
 public:
  float Width(std::string_view text, int px, bool bold) override {
    if (const float* known = widths_.Find(text, px, bold)) return *known;
    float width = 0;
    for (unsigned char c : text) {
      if ((c & 0xC0) != 0x80) width += static_cast<float>(px) * (bold ? 0.62f : 0.55f);
    }
    widths_.Remember(text, px, bold, width);
    return width;
  }
  float LineHeight(int px, bool) override { return static_cast<float>(px) * 1.2f; }

 private:
  render::TextWidths widths_;
};

// The game 27 minutes in, played by the bot: an event running, most of the shop bought.
struct MidGame {
  MidGame() {
    sim::RunnerOptions options;
    options.scene = std::filesystem::path(OUTPOST_SOURCE_DIR) / "assets" / "scene.json";
    runner = std::make_unique<sim::Runner>(options, out, out);
    ok = runner->Start() == sim::kOk;
    sim::AutoplayOptions bot;
    bot.hours = 0.45;
    ok = ok && runner->Autoplay(bot) == sim::kOk;
  }
  app::Session& session() { return runner->session(); }

  std::ostringstream out;
  std::unique_ptr<sim::Runner> runner;
  bool ok = false;
};

// The phone's canvas: 390 x 844 CSS px at DPR 3.
constexpr float kWidth = 1170, kHeight = 2532;

void Picture(app::Session& session, render::DrawList& list, ShapedMetrics& metrics,
             render::AdLayer& ads, render::Damage& damage) {
  const render::Viewport viewport = app::GameViewport(session, kWidth, kHeight);
  app::ComposeGame(list, session, viewport, metrics, {}, ads);
  benchmark::DoNotOptimize(damage.Update(list, {0, 0, kWidth, kHeight}));
}

// Runs `step` once an iteration and reports under `counter` how many allocations a run made: the
// step's own, not the benchmark library's.
template <typename Step>
void CountAllocations(benchmark::State& state, const char* counter, Step&& step) {
  std::size_t allocated = 0;
  for (auto _ : state) {
    const std::size_t before = allocations.load(std::memory_order_relaxed);
    step();
    allocated += allocations.load(std::memory_order_relaxed) - before;
  }
  state.counters[counter] =
      benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}

void BM_MidGameFrame(benchmark::State& state) {
  MidGame game;
  if (!game.ok) {
    state.SkipWithError("the game did not start");
    return;
  }
  app::Session& session = game.session();
  Clicker& clicker = session.components().clicker;
  ShapedMetrics metrics;
  render::DrawList list;
  render::AdLayer ads;
  render::Damage damage;
  // Every readout changes every frame, the worst a frame at rest can be.
  auto frame = [&] {
    clicker.CASH = clicker.CASH * 1.0001f + 1;
    clicker.RP = clicker.RP * 1.0001f + 1;
    clicker.CASH_SEC = clicker.CASH_SEC * 1.0001f + 1;
    session.engine().Frame(1.0 / 60);
    Picture(session, list, metrics, ads, damage);
  };
  // Warm: a few save ticks, every readout's text grown to its longest, and the cache of widths
  // turned over as the readouts turn it.
  for (int i = 0; i < 600; ++i) frame();
  CountAllocations(state, "allocs/frame", frame);
}
BENCHMARK(BM_MidGameFrame);

// The rules' own frame at rest, mid-game: what the game costs sixty times a second while nobody
// touches it and the balances tick once a second (no picture; every front-end pays this much).
void BM_MidGameRuleFrameAtRest(benchmark::State& state) {
  MidGame game;
  if (!game.ok) {
    state.SkipWithError("the game did not start");
    return;
  }
  app::Session& session = game.session();
  for (int i = 0; i < 120; ++i) session.engine().Frame(1.0 / 60);
  CountAllocations(state, "allocs/frame", [&] { session.engine().Frame(1.0 / 60); });
}
BENCHMARK(BM_MidGameRuleFrameAtRest);

// The shop open: laying out and measuring its seventy-odd texts, the work of a redraw.
void BM_ShopTexts(benchmark::State& state) {
  MidGame game;
  if (!game.ok) {
    state.SkipWithError("the game did not start");
    return;
  }
  app::Session& session = game.session();
  engine::Node* button = session.scene().Find("SHOP_BUTTON");
  if (button == nullptr || !session.engine().Tap(*button)) {
    state.SkipWithError("the shop did not open");
    return;
  }
  for (int i = 0; i < 120; ++i) session.engine().Frame(1.0 / 60);  // the panel slides in
  ShapedMetrics metrics;
  render::DrawList list;
  const render::Viewport viewport = app::GameViewport(session, kWidth, kHeight);
  list.Build(session.scene(), viewport, metrics);
  CountAllocations(state, "allocs/layout", [&] {
    list.Build(session.scene(), viewport, metrics);
    benchmark::DoNotOptimize(list.commands().data());
  });
  std::size_t texts = 0;
  for (const render::DrawCommand& c : list.commands()) {
    texts += c.kind == render::DrawCommand::Kind::kText;
  }
  state.counters["texts"] = static_cast<double>(texts);
}
BENCHMARK(BM_ShopTexts);

}  // namespace
