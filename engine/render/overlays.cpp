/*
 * Appends what lies over the scene to a DrawList: a banner and full-screen ads, a purchase sheet
 * and a timed message. Each AddTo only adds commands, and later ones land on top, so the order of
 * the calls, and of the lines inside them, is the stacking order. The ad and sheet layers draw in
 * a viewport wider than the canvas, so CloseButton and AnswerAt convert between the two and must
 * change together with the drawing. The list keeps views of the texts, so the countdown, the
 * message and the store's texts must stay unchanged until it is drawn.
 */
#include "engine/render/overlays.h"

#include <algorithm>
#include <cmath>

#include "platform/number_text.h"

namespace outpost::engine::render {

namespace {

// The ad network's own screens carry no game text, so they read the same in either language.
constexpr Rgba kBannerColor{236, 238, 244, 255};
constexpr Rgba kBadgeColor{250, 190, 40, 255};
constexpr Rgba kBadgeText{40, 30, 0, 255};
constexpr Rgba kBannerLines{200, 204, 216, 255};
constexpr Rgba kAdBackground{8, 10, 18, 255};
constexpr Rgba kAdArt{46, 52, 86, 255};
constexpr Rgba kAdText{235, 238, 250, 255};
constexpr Rgba kControl{255, 255, 255, 230};
constexpr Rgba kControlText{20, 24, 38, 255};
constexpr Rgba kNoticeColor{150, 40, 46, 240};
constexpr Rgba kNoticeText{255, 255, 255, 255};

// The store's sheet is the store's own look, light like a phone's system sheets.
constexpr Rgba kSheetDim{0, 0, 0, 150};
constexpr Rgba kSheetPanel{246, 247, 250, 255};
constexpr Rgba kSheetHandle{200, 203, 212, 255};
constexpr Rgba kSheetMark{255, 176, 32, 255};
constexpr Rgba kSheetMarkText{60, 36, 0, 255};
constexpr Rgba kSheetText{20, 24, 38, 255};
constexpr Rgba kSheetPrice{40, 110, 60, 255};
constexpr Rgba kSheetSorry{180, 40, 46, 255};
constexpr Rgba kSheetPrimary{0, 110, 230, 255};
constexpr Rgba kSheetPrimaryText{255, 255, 255, 255};
constexpr Rgba kSheetSecondary{222, 225, 232, 255};
constexpr Rgba kSheetSecondaryText{20, 24, 38, 255};
// Tall enough for a thumb: 110 canvas units are about 60 CSS px on the reference phone.
constexpr float kSheetHeight = 500;
constexpr float kSheetButton = 110;

}  // namespace

// Top right of the whole screen, the banner's strip included.
constexpr Rect kCorner{604, 24, 92, 92};

// AddTo draws the control at kCorner measured from the top of the banner's strip, while taps come
// in canvas units. With a banner the top edge is therefore 24 - 100 = -76, above the canvas;
// without one it stays 24.
Rect AdLayer::CloseButton(const AdOverlay& ad) {
  return {kCorner.x, kCorner.y - TopBand(ad), kCorner.w, kCorner.h};
}

// Rounds up, so 4.2 seconds left reads 5 and 0 appears only once the time is over. The negated
// comparison also turns a NaN into 0, and the cap at 1e6 keeps the cast within int and the digits
// within AddTo's buffer.
int AdLayer::SecondsShown(const AdOverlay& ad) {
  if (ad.kind != AdOverlay::Kind::kRewardedVideo || !(ad.remaining > 0)) return 0;
  return static_cast<int>(std::ceil(std::min(ad.remaining, 1e6)));
}

// Compares what is visible, not the raw time: going from 4.9 to 4.1 seconds shows 5 both times and
// counts as no difference.
bool AdLayer::Differs(const AdOverlay& now, const AdOverlay& drawn) {
  return now.kind != drawn.kind || now.banner != drawn.banner ||
         SecondsShown(now) != SecondsShown(drawn);
}

void AdLayer::AddTo(DrawList& list, const Viewport& v, TextMetrics& metrics, const AdOverlay& ad) {
  const float width = v.canvas_width;
  // The whole screen: the canvas and the strip that Fit kept free above it for the banner.
  Viewport screen = v;
  // Moves the origin up by the band and adds the same amount to the height, so the bottom edge
  // stays put. At scale 0.5 with a banner, the origin rises 50 target pixels and the height grows
  // by 100 canvas units.
  screen.y = v.y - TopBand(ad) * v.scale;
  screen.canvas_height = v.canvas_height + TopBand(ad);
  if (ad.banner) {
    Viewport strip = screen;
    strip.canvas_height = kBannerHeight;
    list.AddShape(strip, {0, 0, width, kBannerHeight}, kBannerColor, 0, "AD_BANNER");
    list.AddShape(strip, {20, 26, 72, 48}, kBadgeColor, 10, "AD_BANNER_BADGE");
    list.AddText(strip, {20, 26, 72, 48}, "AD", 26, true, Align::kCenter, kBadgeText, metrics,
                 "AD_BANNER_BADGE");
    list.AddShape(strip, {116, 30, width * 0.55f, 16}, kBannerLines, 8, "AD_BANNER");
    list.AddShape(strip, {116, 56, width * 0.35f, 14}, kBannerLines, 7, "AD_BANNER");
  }
  // The banner does not depend on the kind of ad, so it is added before this exit. A full-screen
  // ad follows it and covers the strip too, because `screen` includes it.
  if (ad.kind == AdOverlay::Kind::kNone) return;
  const float height = screen.canvas_height;
  const Rect art{80, height / 2 - 260, width - 160, 520};
  list.AddShape(screen, {0, 0, width, height}, kAdBackground, 0, "AD_SCREEN");
  list.AddShape(screen, art, kAdArt, 40, "AD_SCREEN");
  if (ad.kind == AdOverlay::Kind::kInterstitial) {
    list.AddText(screen, art, "AD", 160, true, Align::kCenter, kAdText, metrics, "AD_INTERSTITIAL");
    list.AddShape(screen, kCorner, kControl, kCorner.w / 2, "AD_CLOSE");
    list.AddText(screen, kCorner, "\u2715", 48, true, Align::kCenter, kControlText, metrics,
                 "AD_CLOSE");
    return;
  }
  list.AddText(screen, art, "\u25B6", 200, false, Align::kCenter, kAdText, metrics, "AD_VIDEO");
  char digits[16];
  // Kept in a member because the command only views its text; a view of the local `digits` would
  // dangle once this returns.
  countdown_.assign(digits, numtext::WriteInt(SecondsShown(ad), digits));
  list.AddShape(screen, kCorner, kControl, kCorner.w / 2, "AD_COUNTDOWN");
  list.AddText(screen, kCorner, countdown_, 40, true, Align::kCenter, kControlText, metrics,
               "AD_COUNTDOWN");
}

// One set of rectangles for both AddTo and AnswerAt, so a control is tapped exactly where it is
// drawn. All of them are in canvas units measured from the corner of `whole`, not of the canvas.
struct PurchaseLayer::Layout {
  Viewport whole;          // the whole target: the canvas, the band above it and the letterbox
  float left = 0, up = 0;  // where the canvas's own origin lies in `whole`, in canvas units
  Rect dim, panel, handle, mark, name, line, primary, secondary;
  bool two = true;  // a secondary control beside the primary one
};

PurchaseLayer::Layout PurchaseLayer::Place(const PurchaseSheet& sheet, const Viewport& v,
                                           float top_band) {
  Layout l;
  // A phone's sheet rises from the bottom of the screen, not of the picture: the letterbox that
  // Fit leaves around the canvas (the same on both sides) is covered too.
  const float scale = v.scale > 0 ? v.scale : 1;
  l.left = v.x / scale;
  // v.y holds the letterbox and the band together, so the band is taken off to get the letterbox
  // alone. With scale 0.5, v.y 100 and a band of 100, it is 200 - 100 = 100, and `up` is 200.
  const float letterbox = v.y / scale - top_band;
  l.up = letterbox + top_band;
  l.whole = v;
  l.whole.x = v.x - l.left * v.scale;
  l.whole.y = v.y - l.up * v.scale;
  l.whole.canvas_width = v.canvas_width + 2 * l.left;
  // The band exists only at the top, but the letterbox is at both ends, hence twice. A canvas 1280
  // high with a band and a letterbox of 100 each gives 1580, which puts the sheet's top at 1080.
  l.whole.canvas_height = v.canvas_height + top_band + 2 * letterbox;
  const float width = v.canvas_width;
  const float top = l.whole.canvas_height - kSheetHeight;
  const float x = l.left + 40;
  l.dim = {0, 0, l.whole.canvas_width, l.whole.canvas_height};
  // Past the bottom edge, so only the top corners are round.
  l.panel = {0, top, l.whole.canvas_width, kSheetHeight + 40};
  l.handle = {l.left + width / 2 - 40, top + 16, 80, 10};
  l.mark = {x, top + 44, width - 80, 64};
  l.name = {x, top + 126, width - 80, 64};
  l.line = {x, top + 196, width - 80, 90};
  const float row = top + 310;
  l.two =
      sheet.state == PurchaseSheet::State::kOffer || sheet.state == PurchaseSheet::State::kOwned;
  if (l.two) {
    // Two 40-unit margins and a 20-unit gap come off first: a width of 720 leaves 310 for each
    // control, and the primary one ends at the same right edge as the lines above.
    const float half = (width - 80 - 20) / 2;
    l.secondary = {x, row, half, kSheetButton};
    l.primary = {x + half + 20, row, half, kSheetButton};
  } else {
    l.primary = {x, row, width - 80, kSheetButton};
  }
  return l;
}

void PurchaseLayer::AddTo(DrawList& list, const Viewport& v, TextMetrics& metrics,
                          const PurchaseSheet& sheet, const PurchaseConfig& config,
                          std::size_t language, float top_band) {
  // The product is dereferenced below, so a sheet without one draws nothing. `language` must be a
  // valid index into the sheet texts and into the product's names and prices.
  if (!sheet.up() || sheet.product == nullptr) return;
  const Layout l = Place(sheet, v, top_band);
  const SheetTexts& texts = config.sheet[language];
  const Product& product = *sheet.product;
  list.AddShape(l.whole, l.dim, kSheetDim, 0, "PURCHASE_DIM");
  list.AddShape(l.whole, l.panel, kSheetPanel, 36, "PURCHASE_SHEET");
  list.AddShape(l.whole, l.handle, kSheetHandle, 5, "PURCHASE_SHEET");
  list.AddShape(l.whole, l.mark, kSheetMark, 14, "PURCHASE_TEST_MARK");
  list.AddText(l.whole, {l.mark.x + 16, l.mark.y, l.mark.w - 32, l.mark.h}, texts.test_mark, 24,
               true, Align::kCenter, kSheetMarkText, metrics, "PURCHASE_TEST_MARK");
  list.AddText(l.whole, l.name, product.name[language], 40, true, Align::kLeft, kSheetText, metrics,
               "PURCHASE_NAME");
  using State = PurchaseSheet::State;
  std::string_view line = product.price[language];
  Rgba line_color = kSheetPrice;
  // These defaults serve the states with a single control; the states that set `secondary` must be
  // the ones for which Place sets `two`.
  std::string_view primary = texts.close, secondary;
  switch (sheet.state) {
    case State::kOffer:
      primary = texts.buy;
      secondary = texts.cancel;
      break;
    case State::kOwned:
      line = texts.owned;
      line_color = kSheetText;
      primary = texts.restore;
      secondary = texts.close;
      break;
    case State::kCancelled:
      line = texts.cancelled;
      line_color = kSheetText;
      break;
    case State::kFailed:
      line = texts.failed;
      line_color = kSheetSorry;
      break;
    case State::kNone:
      break;
  }
  list.AddText(l.whole, l.line, line, 34, sheet.state == State::kOffer, Align::kLeft, line_color,
               metrics, "PURCHASE_LINE");
  list.AddShape(l.whole, l.primary, kSheetPrimary, 24, "PURCHASE_PRIMARY");
  list.AddText(l.whole, l.primary, primary, 34, true, Align::kCenter, kSheetPrimaryText, metrics,
               "PURCHASE_PRIMARY");
  if (l.two) {
    list.AddShape(l.whole, l.secondary, kSheetSecondary, 24, "PURCHASE_SECONDARY");
    list.AddText(l.whole, l.secondary, secondary, 34, true, Align::kCenter, kSheetSecondaryText,
                 metrics, "PURCHASE_SECONDARY");
  }
}

// Mirrors the labels AddTo chooses for each state, so a changed label needs its answer changed
// here as well. A tap on the dimmed area, the panel or the gap between the controls gives no
// answer and leaves the sheet as it is.
std::optional<SheetAnswer> PurchaseLayer::AnswerAt(const PurchaseSheet& sheet,
                                                   SheetAnswer buy_answer, const Viewport& v,
                                                   float top_band, float canvas_x, float canvas_y) {
  if (!sheet.up()) return std::nullopt;
  const Layout l = Place(sheet, v, top_band);
  // Taps arrive relative to the canvas; adding the canvas's offset within `whole` makes them
  // comparable with the layout.
  const float x = canvas_x + l.left, y = canvas_y + l.up;  // on the whole target
  using State = PurchaseSheet::State;
  if (l.primary.Contains(x, y)) {
    switch (sheet.state) {
      case State::kOffer:
        return buy_answer;
      case State::kOwned:
        return SheetAnswer::kRestore;
      default:
        return SheetAnswer::kClose;
    }
  }
  if (l.two && l.secondary.Contains(x, y)) {
    return sheet.state == State::kOffer ? SheetAnswer::kCancel : SheetAnswer::kClose;
  }
  return std::nullopt;
}

// Replaces whatever message is up, along with its action, and starts the full time again. An empty
// message counts as none, whatever the time.
void Notice::Show(std::string message, double now, std::function<void()> on_tap) {
  message_ = std::move(message);
  until_ = now + kShownFor;
  on_tap_ = std::move(on_tap);
}

void Notice::Tap() {
  // Taken out and hidden before it runs, because the action may call Show itself: hiding
  // afterwards would wipe the new message, and the function would be replaced while still running.
  std::function<void()> offer = std::move(on_tap_);
  Hide();
  if (offer) offer();
}

// Leaves 20 units free at the sides and below: on a canvas 1280 high it spans 1130 to 1260.
Rect Notice::Box(const Viewport& v) {
  return {20, v.canvas_height - 150, v.canvas_width - 40, 130};
}

void Notice::AddTo(DrawList& list, const Viewport& v, TextMetrics& metrics, double now) const {
  if (!Showing(now)) return;
  const Rect box = Box(v);
  list.AddShape(v, box, kNoticeColor, 20, "NOTICE");
  list.AddText(v, {box.x + 24, box.y + 10, box.w - 48, box.h - 20}, message_, 24, false,
               Align::kLeft, kNoticeText, metrics, "NOTICE");
}

}  // namespace outpost::engine::render
