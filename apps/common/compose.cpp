#include "apps/common/compose.h"

#include "game/economy/amount_format.h"

namespace outpost::app {

namespace {

class CapturedText final : public TextLabel {
 public:
  void SetText(std::string_view text) override { text_.assign(text); }
  void SetColor(Rgba) override {}
  void SetDrawn(bool) override {}
  std::string& text() { return text_; }

 private:
  std::string text_;
};

constexpr AmountStyle kTapAmount{10000, "+", {"", "K", "M", "B"}};

}  // namespace

std::string TapAmountText(float cash_click, char decimal_separator) {
  CapturedText label;
  std::string number;
  // A copy: the format may set an amount at the ceiling back, and this is not the game's.
  float amount = cash_click;
  AmountFormat(amount, label, number, kTapAmount, decimal_separator);
  return std::move(label.text());
}

engine::render::Viewport GameViewport(app::Session& session, float target_width,
                                      float target_height) {
  const engine::Scene& scene = session.scene();
  return engine::render::Viewport::Fit(
      scene.canvas_width, scene.canvas_height, target_width, target_height,
      engine::render::AdLayer::TopBand(session.engine().ads().overlay()));
}

void ComposeGame(engine::render::DrawList& list, app::Session& session,
                 const engine::render::Viewport& viewport, engine::render::TextMetrics& metrics,
                 const engine::render::Look& look, engine::render::AdLayer& ad_layer) {
  list.Build(session.scene(), viewport, metrics, look);
  const engine::AdOverlay ad = session.engine().ads().overlay();
  ad_layer.AddTo(list, viewport, metrics, ad);
  const engine::TestStore& store = session.engine().purchases();
  // The store speaks the game's language.
  engine::render::PurchaseLayer::AddTo(
      list, viewport, metrics, store.sheet(), store.config(),
      engine::StoreLanguage(session.components().language.LANGUAGE),
      engine::render::AdLayer::TopBand(ad));
}

bool TapSheet(app::Session& session, const engine::render::Viewport& viewport, float canvas_x,
              float canvas_y) {
  engine::TestStore& store = session.engine().purchases();
  if (!engine::render::PurchaseLayer::Covers(store.sheet())) return false;
  const float band = engine::render::AdLayer::TopBand(session.engine().ads().overlay());
  if (auto answer = engine::render::PurchaseLayer::AnswerAt(store.sheet(), store.buy_answer(),
                                                            viewport, band, canvas_x, canvas_y)) {
    store.Answer(*answer);
  }
  return true;
}

}  // namespace outpost::app
