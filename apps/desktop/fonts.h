// The game's typeface, DejaVu Sans in its regular and bold weights (it has Cyrillic), found on
// the machine at run time and opened at whatever pixel sizes the screen asks for.
#pragma once

#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/lru_cache.h"
#include "engine/render/draw_list.h"
#include "engine/render/text_widths.h"

namespace outpost::desktop {

class FontSet final : public engine::render::TextMetrics {
 public:
  /// Looks in the usual Debian place, then asks fontconfig. Null with `error` set when no
  /// usable font is found. TTF_Init must have run.
  static std::unique_ptr<FontSet> Load(std::string* error);
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  /// Null only when memory runs out.
  TTF_Font* Font(int px, bool bold);
  /// `text` as the C string SDL_ttf wants; valid until the next call.
  const char* CString(std::string_view text);

  float Width(std::string_view text, int px, bool bold) override;
  /// Measured by drawing it (in white), the first time: the drawing waits for TakeDrawn.
  float LineWidth(std::string_view line, int px, bool bold) override;
  /// What LineWidth drew of the text lately, handed over once (the caller frees it); null when
  /// it has not been drawn, or not lately.
  SDL_Surface* TakeDrawn(std::string_view text, int px, bool bold);
  float LineHeight(int px, bool bold) override;
  /// `key` made the name of the text drawn at that size and weight.
  static void TextKey(std::string& key, std::string_view text, int px, bool bold);

  const std::string& regular_path() const { return paths_[0]; }
  const std::string& bold_path() const { return paths_[1]; }

 private:
  FontSet() = default;

  std::string paths_[2];
  std::vector<unsigned char> files_[2];
  LruCache<TTF_Font*> fonts_{32, [](TTF_Font*& font) { TTF_CloseFont(font); }};
  engine::render::TextWidths widths_;
  // A text shown for the first time is measured and then drawn straight after: drawing it once
  // shapes its letters once (cold, after the window slept, that is most of a redraw's text work).
  // Only the last few are kept, enough for a picture's new texts.
  LruCache<SDL_Surface*> drawn_{16, [](SDL_Surface*& surface) { SDL_FreeSurface(surface); }};
  std::string drawn_key_;
  std::string key_;
  std::string text_;
};

}  // namespace outpost::desktop
