// Draws a list of draw commands with an SDL renderer: a window's or a software one over a
// surface, for screenshots. Texts, rounded shapes and art are made into textures once, at rest
// size, and kept in bounded caches. A software renderer also keeps copies stretched to the sizes
// an effect draws them at and tinted in their colours, so a squashed button or a growing text is
// a plain blend, not a stretch and a tint of every pixel in every frame.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>

#include "apps/desktop/fonts.h"
#include "apps/desktop/lru_cache.h"
#include "engine/render/draw_list.h"

namespace outpost::desktop {

class Painter {
 public:
  Painter(SDL_Renderer* renderer, FontSet& fonts, std::filesystem::path asset_dir);
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  /// Redraws `area` of the target (all of it for a fresh picture): fills it with `letterbox`,
  /// then draws every command that reaches into it, in order.
  void Draw(const engine::render::DrawList& list, const engine::render::Rect& area, Rgba letterbox);

  std::size_t cached_texts() const { return texts_.size(); }

 private:
  struct Texture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };
  static void Drop(Texture& t) {
    if (t.texture != nullptr) SDL_DestroyTexture(t.texture);
  }

  void Clip(const engine::render::Rect& clip);
  // `rect` is the command's rectangle on whole pixels.
  void Shape(const engine::render::DrawCommand& c, const engine::render::Rect& rect);
  void Art(const engine::render::DrawCommand& c, const engine::render::Rect& rect);
  void Text(const engine::render::DrawCommand& c, const engine::render::Rect& rect);
  // `key_` names `t` in its cache.
  void Copy(const Texture& t, const engine::render::DrawCommand& c, SDL_FRect where);
  // `t` at w x h and tinted by `tint`'s colour, from the cache of such copies; null when there
  // is none (yet).
  const Texture* Derived(const Texture& t, engine::render::DrawCommand::Kind kind, int w, int h,
                         Rgba tint);
  // A text's outline all round, drawn at `where` less `d` either way; null when there is none.
  const Texture* Ring(const Texture& t, const SDL_FRect& where, int d, Rgba outline);
  // The cache's key for a copy of what `key_` names, in `derived_key_`.
  void KeyFor(char what, int w, int h, std::initializer_list<int> more);
  // True when the copy named by `derived_key_` is not to be made now: `found` is it or null.
  // False once there is room for `pixels` more.
  bool Kept(const Texture** found, long pixels);
  // Makes a texture and draws into it, then goes back to drawing where it was and keeps it.
  SDL_Texture* BeginCopy(int w, int h);
  const Texture* EndCopy(SDL_Texture* made, int w, int h);
  Texture Upload(SDL_Surface* surface);

  SDL_Renderer* renderer_;
  FontSet& fonts_;
  std::filesystem::path asset_dir_;
  LruCache<Texture> texts_{768, &Drop};
  LruCache<Texture> shapes_{96, &Drop};
  LruCache<Texture> art_{96, &Drop};
  // Bounded by pixels too, as a big button squashed over a few taps makes many sizes.
  static constexpr long kMostDerivedPixels = 3'000'000;
  static constexpr std::size_t kMostDerived = 256;
  LruCache<Texture> derived_{kMostDerived, &Drop};
  long derived_pixels_ = 0;
  // What was asked for once, so the second time makes a copy.
  LruCache<char> asked_{512, [](char&) {}};
  SDL_Texture* previous_target_ = nullptr;
  bool software_ = false;
  std::string derived_key_;
  std::set<std::string, std::less<>> reported_;
  std::string key_;
  SDL_Rect clip_{};
  bool clipped_ = false;
};

}  // namespace outpost::desktop
