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
constexpr Rgba kFloatColor{255, 214, 90, 255};
constexpr Rgba kFloatShadow{10, 14, 30, 150};

constexpr float kFloatSize = 44;

}  // namespace

// Top right of the whole screen, the banner's strip included.
constexpr Rect kCorner{604, 24, 92, 92};

Rect AdLayer::CloseButton(const AdOverlay& ad) {
  return {kCorner.x, kCorner.y - TopBand(ad), kCorner.w, kCorner.h};
}

int AdLayer::SecondsShown(const AdOverlay& ad) {
  if (ad.kind != AdOverlay::Kind::kRewardedVideo || !(ad.remaining > 0)) return 0;
  return static_cast<int>(std::ceil(std::min(ad.remaining, 1e6)));
}

bool AdLayer::Differs(const AdOverlay& now, const AdOverlay& drawn) {
  return now.kind != drawn.kind || now.banner != drawn.banner ||
         SecondsShown(now) != SecondsShown(drawn);
}

void AdLayer::AddTo(DrawList& list, const Viewport& v, TextMetrics& metrics, const AdOverlay& ad) {
  const float width = v.canvas_width;
  // The whole screen: the canvas and the strip that Fit kept free above it for the banner.
  Viewport screen = v;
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
  countdown_.assign(digits, numtext::WriteInt(SecondsShown(ad), digits));
  list.AddShape(screen, kCorner, kControl, kCorner.w / 2, "AD_COUNTDOWN");
  list.AddText(screen, kCorner, countdown_, 40, true, Align::kCenter, kControlText, metrics,
               "AD_COUNTDOWN");
}

void Notice::Show(std::string message, double now, std::function<void()> on_tap) {
  message_ = std::move(message);
  until_ = now + kShownFor;
  on_tap_ = std::move(on_tap);
}

void Notice::Tap() {
  std::function<void()> offer = std::move(on_tap_);
  Hide();
  if (offer) offer();
}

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

void FloatingTexts::Add(std::string_view text, float canvas_x, float canvas_y, double now) {
  Item& item = items_[next_];
  next_ = (next_ + 1) % kMost;
  item.text.assign(text);
  item.x = canvas_x;
  item.y = canvas_y;
  item.start = now;
}

bool FloatingTexts::Active(double now) const {
  return std::any_of(items_.begin(), items_.end(), [now](const Item& item) {
    return item.start >= 0 && now - item.start < kLife;
  });
}

void FloatingTexts::AddTo(DrawList& list, const Viewport& v, TextMetrics& metrics,
                          double now) const {
  // Oldest first, so the newest is drawn on top.
  for (std::size_t i = 0; i < kMost; ++i) {
    const Item& item = items_[(next_ + i) % kMost];
    const double age = now - item.start;
    if (item.start < 0 || age < 0 || age >= kLife) continue;
    const float t = static_cast<float>(age / kLife);
    // Rises fast and slows; stays solid for the first half, then fades out.
    const float rise = kRise * t * (2 - t);
    const float fade = t < 0.5f ? 1 : 1 - (t - 0.5f) * 2;
    Rgba color = kFloatColor;
    color.a = static_cast<std::uint8_t>(std::lround(255 * std::clamp(fade, 0.0f, 1.0f)));
    const Rect box{item.x - 200, item.y - kFloatSize - rise, 400, kFloatSize * 1.4f};
    // A soft shadow keeps the gold readable on the blue button and on the dark panels alike.
    Rgba shadow = kFloatShadow;
    shadow.a = static_cast<std::uint8_t>(std::lround(shadow.a * std::clamp(fade, 0.0f, 1.0f)));
    list.AddText(v, {box.x + 2, box.y + 3, box.w, box.h}, item.text, kFloatSize, true,
                 Align::kCenter, shadow, metrics, "FLOAT_SHADOW");
    list.AddText(v, box, item.text, kFloatSize, true, Align::kCenter, color, metrics, "FLOAT");
  }
}

}  // namespace outpost::engine::render
