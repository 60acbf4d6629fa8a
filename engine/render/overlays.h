// What a front-end draws over the scene that is not in it: the ad network's screens, the app
// store's sheet and notices to the player. All in canvas units, on top of the scene's commands.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ads/ad_network.h"
#include "engine/purchases/test_store.h"
#include "engine/render/draw_list.h"

namespace outpost::engine::render {

/// The ad network's screens: its banner in a strip of its own above the game, and a
/// full-screen ad over everything while one is up.
class AdLayer {
 public:
  /// The banner's strip above the canvas, in canvas units: a phone's standard banner on a
  /// screen as wide as the canvas.
  static constexpr float kBannerHeight = 100;
  /// Room to keep above the canvas, so the banner covers none of the game.
  static float TopBand(const AdOverlay& ad) { return ad.banner ? kBannerHeight : 0; }

  void AddTo(DrawList& list, const Viewport& viewport, TextMetrics& metrics, const AdOverlay& ad);
  /// The interstitial's close control, on the canvas (above it when there is a banner).
  static Rect CloseButton(const AdOverlay& ad);
  /// Whether `ad` hides the game, so that taps must not reach it.
  static bool Covers(const AdOverlay& ad) { return ad.kind != AdOverlay::Kind::kNone; }
  /// The countdown shows whole seconds, so it changes only when this does.
  static int SecondsShown(const AdOverlay& ad);
  /// Whether `now` looks different from `drawn`.
  static bool Differs(const AdOverlay& now, const AdOverlay& drawn);

 private:
  std::string countdown_;
};

/// The app store's sheet, from the bottom of the screen over everything (the letterbox too), the
/// game dimmed behind it: the product's name and price, Buy and Cancel (Restore and Close for a
/// product owned, OK after a cancel or a failure), and the mark that says it is a test purchase.
class PurchaseLayer {
 public:
  /// `top_band` is the room kept above the canvas (the ad banner's), which the sheet dims too.
  static void AddTo(DrawList& list, const Viewport& viewport, TextMetrics& metrics,
                    const PurchaseSheet& sheet, const PurchaseConfig& config, std::size_t language,
                    float top_band);
  /// The answer a tap at a canvas point gives: a control's, or nothing.
  static std::optional<SheetAnswer> AnswerAt(const PurchaseSheet& sheet, SheetAnswer buy_answer,
                                             const Viewport& viewport, float top_band,
                                             float canvas_x, float canvas_y);
  /// While the sheet is up, taps must not reach the game.
  static bool Covers(const PurchaseSheet& sheet) { return sheet.up(); }
  /// Whether `now` looks different from `drawn`.
  static bool Differs(const PurchaseSheet& now, const PurchaseSheet& drawn) {
    return now.state != drawn.state || now.product != drawn.product;
  }

 private:
  struct Layout;
  static Layout Place(const PurchaseSheet& sheet, const Viewport& viewport, float top_band);
};

/// One message at a time along the bottom, for a while.
class Notice {
 public:
  static constexpr double kShownFor = 8;

  /// `on_tap`, if given, runs when the player taps the message (it offers something).
  void Show(std::string message, double now, std::function<void()> on_tap = {});
  /// The player has read it.
  void Hide() {
    message_.clear();
    on_tap_ = {};
  }
  /// The player tapped it: whatever it offers, then away.
  void Tap();
  bool Showing(double now) const { return !message_.empty() && now < until_; }
  /// When it goes away by itself, on the clock Show was given; infinity when none is up.
  double Until() const {
    return message_.empty() ? std::numeric_limits<double>::infinity() : until_;
  }
  /// Where it stands on the canvas.
  static Rect Box(const Viewport& viewport);
  void AddTo(DrawList& list, const Viewport& viewport, TextMetrics& metrics, double now) const;

 private:
  std::string message_;
  double until_ = 0;
  std::function<void()> on_tap_;
};

}  // namespace outpost::engine::render
