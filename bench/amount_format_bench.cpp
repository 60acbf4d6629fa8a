#include <benchmark/benchmark.h>

#include <string>

#include "game/economy/amount_format.h"

namespace outpost {
namespace {

class CountingLabel final : public TextLabel {
 public:
  void SetText(std::string_view text) override { length += text.size(); }
  void SetColor(Rgba) override {}
  void SetDrawn(bool) override {}

  std::size_t length = 0;
};

constexpr AmountStyle kCashClick{10000.0f, "", {" $/Click", "K $/Click", "M $/Click", "B $/Click"}};

// One readout as the frame step runs it; the amount is reset so every pass sees the same band.
void BM_AmountFormat(benchmark::State& state, float start) {
  CountingLabel label;
  std::string number_text;
  for (auto _ : state) {
    float amount = start;
    benchmark::DoNotOptimize(amount);
    AmountFormat(amount, label, number_text, kCashClick, '.');
    benchmark::DoNotOptimize(number_text.data());
  }
  benchmark::DoNotOptimize(label.length);
}

BENCHMARK_CAPTURE(BM_AmountFormat, whole_850, 850.0f);
BENCHMARK_CAPTURE(BM_AmountFormat, k_12345, 12345.0f);
BENCHMARK_CAPTURE(BM_AmountFormat, b_2500000000, 2500000000.0f);
BENCHMARK_CAPTURE(BM_AmountFormat, capped_5e12, 5e12f);

}  // namespace
}  // namespace outpost
