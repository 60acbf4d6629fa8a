#include "apps/desktop/painter.h"

#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>

namespace outpost::desktop {

namespace {

using engine::render::DrawCommand;
using engine::render::Rect;

// Where an outline's copies of the letters go, in steps of its width.
constexpr float kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                 {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

int Round(float v) {
  return static_cast<int>(std::lround(v));
}

// White with the shape's coverage in alpha, smoothed over one pixel at the edge; the colour
// comes from the command when it is drawn.
SDL_Surface* RoundedMask(int w, int h, float radius) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return nullptr;
  const float hx = static_cast<float>(w) / 2, hy = static_cast<float>(h) / 2;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint8*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < w; ++x) {
      // Signed distance from the pixel's centre to the rounded rectangle's edge.
      const float qx = std::fabs(static_cast<float>(x) + 0.5f - hx) - (hx - radius);
      const float qy = std::fabs(static_cast<float>(y) + 0.5f - hy) - (hy - radius);
      const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
      const float distance = outside + std::min(std::max(qx, qy), 0.0f) - radius;
      const float coverage = std::clamp(0.5f - distance, 0.0f, 1.0f);
      Uint8* p = row + x * 4;
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<Uint8>(std::lround(coverage * 255));
    }
  }
  return surface;
}

// A shape's corner radius as drawn; under half a pixel its corners are square, and it is a plain
// fill.
float Corner(const DrawCommand& c, const Rect& rect) {
  return std::min({c.radius, rect.w / 2, rect.h / 2});
}
constexpr float kSquare = 0.5f;

// The last plain opaque fill that covers all of `area`: nothing drawn before it shows there, so
// the picture of the area starts at it (each fill is a pass over every pixel of the area).
std::optional<std::size_t> CoveringFill(const std::vector<DrawCommand>& commands,
                                        const Rect& area) {
  for (std::size_t i = commands.size(); i-- > 0;) {
    const DrawCommand& c = commands[i];
    if (c.kind != DrawCommand::Kind::kShape || c.color.a != 255) continue;
    const Rect rect = engine::render::OnPixels(c.rect);
    if (Corner(c, rect) >= kSquare) continue;
    const Rect filled = rect.Intersect(engine::render::OnPixels(c.clip));
    if (filled.x <= area.x && filled.y <= area.y && filled.x + filled.w >= area.x + area.w &&
        filled.y + filled.h >= area.y + area.h) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, FontSet& fonts, std::filesystem::path asset_dir)
    : renderer_(renderer), fonts_(fonts), asset_dir_(std::move(asset_dir)) {
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void Painter::Draw(const engine::render::DrawList& list, const Rect& area, Rgba letterbox) {
  clipped_ = false;
  Clip(area);
  const std::vector<DrawCommand>& commands = list.commands();
  const std::optional<std::size_t> covering = CoveringFill(commands, area);
  if (!covering) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, letterbox.r, letterbox.g, letterbox.b, 255);
    SDL_RenderFillRect(renderer_, nullptr);
  }
  for (std::size_t i = covering.value_or(0); i < commands.size(); ++i) {
    const DrawCommand& c = commands[i];
    // On whole pixels, where the damage was worked out.
    const Rect clip = engine::render::OnPixels(c.clip).Intersect(area);
    const Rect rect = engine::render::OnPixels(c.rect);
    if (clip.Empty() || rect.Intersect(clip).Empty()) continue;
    Clip(clip);
    switch (c.kind) {
      case DrawCommand::Kind::kShape:
        Shape(c, rect);
        break;
      case DrawCommand::Kind::kArt:
        Art(c, rect);
        break;
      case DrawCommand::Kind::kText:
        Text(c, rect);
        break;
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipped_ = false;
}

void Painter::Clip(const Rect& clip) {
  const int x0 = Round(clip.x), y0 = Round(clip.y);
  const SDL_Rect r{x0, y0, Round(clip.x + clip.w) - x0, Round(clip.y + clip.h) - y0};
  if (clipped_ && r.x == clip_.x && r.y == clip_.y && r.w == clip_.w && r.h == clip_.h) return;
  clip_ = r;
  clipped_ = true;
  SDL_RenderSetClipRect(renderer_, &clip_);
}

void Painter::Shape(const DrawCommand& c, const Rect& rect) {
  const float radius = Corner(c, rect);
  if (radius < kSquare) {
    // An opaque fill replaces what is under it: the software renderer's blend would still work
    // every pixel out.
    SDL_SetRenderDrawBlendMode(renderer_,
                               c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
    const SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }
  const int w = std::max(1, Round(rect.w / c.scale));
  const int h = std::max(1, Round(rect.h / c.scale));
  const float r = std::min(radius / c.scale, static_cast<float>(std::min(w, h)) / 2);
  key_.clear();
  key_ += std::to_string(w) + "x" + std::to_string(h) + "r" + std::to_string(Round(r * 4));
  Texture* t = shapes_.Find(key_);
  if (t == nullptr) t = &shapes_.Insert(key_, Upload(RoundedMask(w, h, r)));
  Copy(*t, c, {rect.x, rect.y, rect.w, rect.h});
}

void Painter::Art(const DrawCommand& c, const Rect& rect) {
  const int w = std::max(1, Round(rect.w / c.scale));
  const int h = std::max(1, Round(rect.h / c.scale));
  key_.assign(c.art);
  key_ += "|" + std::to_string(w) + "x" + std::to_string(h);
  Texture* t = art_.Find(key_);
  if (t == nullptr) {
    const std::filesystem::path path = asset_dir_ / std::filesystem::path(std::string(c.art));
    SDL_Surface* surface = nullptr;
    if (path.extension() == ".svg") {
      // Rasterised at the size it is shown, so it is sharp on any screen.
      if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
        surface = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
      }
    } else {
      surface = IMG_Load(path.c_str());
    }
    if (surface == nullptr && reported_.insert(path.string()).second) {
      std::cerr << "outpost: cannot draw the art " << path.string() << ": " << IMG_GetError()
                << "\n";
    }
    t = &art_.Insert(key_, Upload(surface));
  }
  if (t->texture == nullptr) return;
  // The art keeps its own proportions, centred in the object.
  const float fit = std::min(rect.w / static_cast<float>(t->w), rect.h / static_cast<float>(t->h));
  const float dw = static_cast<float>(t->w) * fit, dh = static_cast<float>(t->h) * fit;
  Copy(*t, c, {rect.x + (rect.w - dw) / 2, rect.y + (rect.h - dh) / 2, dw, dh});
}

void Painter::Text(const DrawCommand& c, const Rect& rect) {
  FontSet::TextKey(key_, c.text, c.font_px, c.bold);
  Texture* t = texts_.Find(key_);
  if (t == nullptr) {
    SDL_Surface* surface = fonts_.TakeDrawn(c.text, c.font_px, c.bold);
    if (surface == nullptr) {
      TTF_Font* font = fonts_.Font(c.font_px, c.bold);
      if (font != nullptr) {
        surface = TTF_RenderUTF8_Blended(font, fonts_.CString(c.text), {255, 255, 255, 255});
      }
    }
    t = &texts_.Insert(key_, Upload(surface));
  }
  if (t->texture == nullptr) return;
  // From a whole pixel, so glyphs at rest stay as crisp as the font made them.
  const SDL_FRect where{rect.x, rect.y, static_cast<float>(t->w) * c.scale,
                        static_cast<float>(t->h) * c.scale};
  if (c.outline.a > 0) {
    // The same letters in the outline's colour, a little out all round, under the text.
    const float d = std::max(1.0f, std::round(static_cast<float>(c.font_px) * c.scale / 16));
    if (const Texture* r = software_ ? Ring(*t, where, static_cast<int>(d), c.outline) : nullptr;
        r != nullptr) {
      SDL_SetTextureBlendMode(r->texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(r->texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(r->texture, 255);
      const SDL_FRect at{where.x - d, where.y - d, static_cast<float>(r->w),
                         static_cast<float>(r->h)};
      SDL_RenderCopyF(renderer_, r->texture, nullptr, &at);
    } else {
      DrawCommand ring = c;
      ring.color = c.outline;
      for (const auto& [dx, dy] : kAround) {
        Copy(*t, ring, {where.x + dx * d, where.y + dy * d, where.w, where.h});
      }
    }
  }
  Copy(*t, c, where);
}

void Painter::Copy(const Texture& t, const DrawCommand& c, SDL_FRect where) {
  if (t.texture == nullptr) return;
  const Texture* from = &t;
  Rgba mod = c.color;
  if (software_) {
    // The software renderer cuts the rectangle down to whole pixels so. At another size than the
    // texture it would stretch into a new surface and blend that, and a tint takes its slowest
    // blend, every time: a copy made once at that size and colour is a plain blend.
    const int w = static_cast<int>(where.w), h = static_cast<int>(where.h);
    const bool tinted = mod.r != 255 || mod.g != 255 || mod.b != 255;
    if (w > 0 && h > 0 && (w != t.w || h != t.h || tinted)) {
      if (const Texture* d = Derived(t, c.kind, w, h, mod); d != nullptr) {
        from = d;
        where.w = static_cast<float>(w);
        where.h = static_cast<float>(h);
        mod.r = mod.g = mod.b = 255;
      }
    }
  }
  SDL_SetTextureBlendMode(from->texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(from->texture, mod.r, mod.g, mod.b);
  SDL_SetTextureAlphaMod(from->texture, mod.a);
  SDL_RenderCopyF(renderer_, from->texture, nullptr, &where);
}

void Painter::KeyFor(char what, int w, int h, std::initializer_list<int> more) {
  derived_key_.assign(1, what);
  derived_key_ += key_;
  char digits[12];
  derived_key_ += '@';
  derived_key_.append(digits, std::to_chars(digits, digits + sizeof digits, w).ptr);
  derived_key_ += 'x';
  derived_key_.append(digits, std::to_chars(digits, digits + sizeof digits, h).ptr);
  for (const int n : more) {
    derived_key_ += ',';
    derived_key_.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
  }
}

bool Painter::Kept(const Texture** found, long pixels) {
  if (const Texture* d = derived_.Find(derived_key_); d != nullptr) {
    *found = d->texture != nullptr ? d : nullptr;
    return true;
  }
  *found = nullptr;
  // One this big would push out everything else: drawn from the original.
  if (pixels > kMostDerivedPixels / 4) return true;
  // Only what is asked for again is kept: a colour that changes every frame of a flash would
  // only push out the sizes a squash comes back to.
  if (asked_.Find(derived_key_) == nullptr) {
    asked_.Insert(derived_key_, 0);
    return true;
  }
  while (derived_.size() > 0 &&
         (derived_.size() >= kMostDerived || derived_pixels_ + pixels > kMostDerivedPixels)) {
    const Texture* oldest = derived_.Oldest();
    derived_pixels_ -= static_cast<long>(oldest->w) * oldest->h;
    derived_.DropOldest();
  }
  return false;
}

SDL_Texture* Painter::BeginCopy(int w, int h) {
  SDL_Texture* made =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (made == nullptr) return nullptr;
  previous_target_ = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, made) != 0) {
    SDL_DestroyTexture(made);
    return nullptr;
  }
  return made;
}

const Painter::Texture* Painter::EndCopy(SDL_Texture* made, int w, int h) {
  Texture d;
  if (made != nullptr) {
    SDL_SetRenderTarget(renderer_, previous_target_);
    if (clipped_) SDL_RenderSetClipRect(renderer_, &clip_);
    d = {made, w, h};
    derived_pixels_ += static_cast<long>(w) * h;
  }
  const Texture& kept = derived_.Insert(derived_key_, d);
  return kept.texture != nullptr ? &kept : nullptr;
}

const Painter::Texture* Painter::Derived(const Texture& t, DrawCommand::Kind kind, int w, int h,
                                         Rgba tint) {
  KeyFor(static_cast<char>('0' + static_cast<int>(kind)), w, h, {tint.r, tint.g, tint.b});
  const Texture* found = nullptr;
  if (Kept(&found, static_cast<long>(w) * h)) return found;
  SDL_Texture* made = BeginCopy(w, h);
  if (made != nullptr) {
    // The same stretch and tint the renderer makes before it blends; the fading comes when it
    // is drawn.
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(t.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t.texture, 255);
    SDL_RenderCopy(renderer_, t.texture, nullptr, nullptr);
  }
  return EndCopy(made, w, h);
}

const Painter::Texture* Painter::Ring(const Texture& t, const SDL_FRect& where, int d,
                                      Rgba outline) {
  const int w = static_cast<int>(where.w), h = static_cast<int>(where.h);
  if (w <= 0 || h <= 0) return nullptr;
  KeyFor('o', w, h, {d, outline.r, outline.g, outline.b, outline.a});
  const Texture* found = nullptr;
  if (Kept(&found, static_cast<long>(w + 2 * d) * (h + 2 * d))) return found;
  SDL_Texture* made = BeginCopy(w + 2 * d, h + 2 * d);
  if (made != nullptr) {
    // The eight copies blended over nothing, so one blend of the ring over anything gives what
    // the eight blended there one by one would.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, outline.r, outline.g, outline.b, 0);
    SDL_RenderClear(renderer_);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t.texture, outline.r, outline.g, outline.b);
    SDL_SetTextureAlphaMod(t.texture, outline.a);
    for (const auto& [dx, dy] : kAround) {
      const SDL_Rect at{d + static_cast<int>(dx) * d, d + static_cast<int>(dy) * d, w, h};
      SDL_RenderCopy(renderer_, t.texture, nullptr, &at);
    }
  }
  return EndCopy(made, w + 2 * d, h + 2 * d);
}

Painter::Texture Painter::Upload(SDL_Surface* surface) {
  Texture t;
  if (surface == nullptr) return t;
  t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  t.w = surface->w;
  t.h = surface->h;
  SDL_FreeSurface(surface);
  return t;
}

}  // namespace outpost::desktop
