/*
 * Puts together one picture of the game and handles taps on the store's sheet. GameViewport
 * settles where the canvas lands, and the viewport it returns is what the other drawing and tap
 * functions take, so it is made first. ComposeGame fills the draw list, ComposeEffects adds to it
 * afterwards, and AddTurnHint writes in the margin beside the column. Nothing is kept here between
 * calls: the state lives in the session and its scene, whose canvas GameViewport may reshape.
 */
#include "apps/common/compose.h"

#include <algorithm>
#include <cmath>

#include "game/economy/amount_format.h"

namespace outpost::app {

namespace {

// Stands in for a real label so that AmountFormat writes into a plain string. Colour and
// visibility are dropped because TapAmountText reads back just the text.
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
  // The label is local, so its string can be moved out; it is still empty if the format set no
  // text.
  return std::move(label.text());
}

engine::render::Viewport GameViewport(app::Session& session, float target_width,
                                      float target_height) {
  engine::Scene& scene = session.scene();
  const float band = engine::render::AdLayer::TopBand(session.engine().ads().overlay());
  // The canvas takes the target's shape below the banner, as far as the scene lets it grow.
  if (target_width > 0 && target_height > 0) {
    // Worked in canvas units: with a canvas 1000 wide, a 500x1100 target and a band of 200, the
    // target is 2200 high, 2000 remain below the band and the ratio passed is 2. The height is
    // read for Fit after this call, as the call may change it.
    scene.FitCanvas((target_height * scene.canvas_width / target_width - band) /
                    scene.canvas_width);
  }
  return engine::render::Viewport::Fit(scene.canvas_width, scene.canvas_height, target_width,
                                       target_height, band);
}

bool Sideways(const engine::render::Viewport& viewport, float target_width, float target_height) {
  // On a 1600x900 target a column 500 wide passes, as 1000 is under 1600; one 800 wide does not.
  return target_width > target_height && viewport.Area().w * 2 < target_width;
}

void AddTurnHint(engine::render::DrawList& list, app::Session& session,
                 const engine::render::Viewport& viewport, float target_width, float target_height,
                 float css_px, engine::render::TextMetrics& metrics) {
  if (!Sideways(viewport, target_width, target_height) || !(css_px > 0)) return;
  // Laid out in CSS pixels over the whole target, in the margin right of the column.
  engine::render::Viewport page;
  // On a 1600x720 target with css_px 2 the page is 800x360. A column ending at pixel 1000 gives
  // left 500 and margin 300, so the box starts at 516 and is 268 wide.
  page.scale = css_px;
  page.canvas_width = target_width / css_px;
  page.canvas_height = target_height / css_px;
  const engine::render::Rect column = viewport.Area();
  const float left = (column.x + column.w) / css_px;
  const float margin = page.canvas_width - left;
  constexpr float kPad = 16, kTextSize = 16;
  // Below 48 CSS pixels the padding would leave a box under 16 wide, so no hint is drawn.
  if (margin < 3 * kPad) return;
  const bool russian = session.components().language.LANGUAGE == 2;
  const std::string_view text =
      russian ? "Поверните телефон вертикально" : "Turn your phone upright";
  const engine::render::Rect box{left + kPad, page.canvas_height / 2 - 40, margin - 2 * kPad, 80};
  list.AddShape(page, box, {255, 255, 255, 28}, 12, "turn_hint");
  list.AddText(page, {box.x + 8, box.y, box.w - 16, box.h}, text, kTextSize, true,
               engine::Align::kCenter, {200, 208, 240, 255}, metrics, "turn_hint");
}

void ComposeGame(engine::render::DrawList& list, app::Session& session,
                 const engine::render::Viewport& viewport, engine::render::TextMetrics& metrics,
                 const engine::render::Look& look, engine::render::AdLayer& ad_layer) {
  engine::render::Look drawn = look;
  // Update has to run before Build, which draws the scene's objects with its result. The look is
  // copied so that the caller's stays as it was.
  drawn.objects = session.effects().Update(session.engine().time());
  list.Build(session.scene(), viewport, metrics, drawn);
  const engine::AdOverlay ad = session.engine().ads().overlay();
  ad_layer.AddTo(list, viewport, metrics, ad);
  const engine::TestStore& store = session.engine().purchases();
  // The store speaks the game's language.
  engine::render::PurchaseLayer::AddTo(
      list, viewport, metrics, store.sheet(), store.config(),
      engine::StoreLanguage(session.components().language.LANGUAGE),
      engine::render::AdLayer::TopBand(ad));
}

void ComposeEffects(engine::render::DrawList& list, app::Session& session,
                    const engine::render::Viewport& viewport,
                    engine::render::TextMetrics& metrics) {
  engine::Engine& engine = session.engine();
  if (engine::render::AdLayer::Covers(engine.ads().overlay()) ||
      engine::render::PurchaseLayer::Covers(engine.purchases().sheet())) {
    return;
  }
  session.effects().AddTo(list, viewport, metrics, engine.time());
}

bool EffectsMoving(app::Session& session) {
  return !session.engine().paused() && session.effects().Active(session.engine().time());
}

double FramesToNextChange(app::Session& session, const engine::render::DrawList& list,
                          double frame_time) {
  engine::Engine& engine = session.engine();
  const double at = std::min(engine.NextChangeAt(), list.NextChangeAt());
  // With 0.05 s to go and frames of 0.02 s, 2.5 rounds up to 3. A change already due still gives
  // 1, and infinity passes through. frame_time must be above zero.
  return std::max(1.0, std::ceil((at - engine.time()) / frame_time));
}

bool TapSheet(app::Session& session, const engine::render::Viewport& viewport, float canvas_x,
              float canvas_y) {
  engine::TestStore& store = session.engine().purchases();
  if (!engine::render::PurchaseLayer::Covers(store.sheet())) return false;
  // The band must be the one ComposeGame places the sheet with, or taps would miss the controls as
  // drawn.
  const float band = engine::render::AdLayer::TopBand(session.engine().ads().overlay());
  if (auto answer = engine::render::PurchaseLayer::AnswerAt(store.sheet(), store.buy_answer(),
                                                            viewport, band, canvas_x, canvas_y)) {
    store.Answer(*answer);
  }
  return true;
}

}  // namespace outpost::app
