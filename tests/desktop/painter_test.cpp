// The painter's copies of textures, made once at the size and colour an effect draws them, look
// as stretching and tinting the texture in every frame did.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/desktop/fonts.h"
#include "apps/desktop/painter.h"
#include "engine/render/draw_list.h"

namespace outpost::desktop {
namespace {

using engine::render::DrawList;
using engine::render::Rect;

TEST(Painter, KeptCopiesLookAsTheTextureStretchedAndTintedEachTime) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  std::string error;
  std::unique_ptr<FontSet> fonts = FontSet::Load(&error);
  ASSERT_NE(fonts, nullptr) << error;
  constexpr int kW = 240, kH = 160;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    Painter painter(renderer, *fonts, OUTPOST_SOURCE_DIR "/assets");
    engine::render::Viewport viewport;
    viewport.canvas_width = kW;
    viewport.canvas_height = kH;
    // A tinted rounded shape, a fading tinted coin, and a text grown by a tween with its outline.
    DrawList list;
    list.AddShape(viewport, {10, 10, 100, 60}, {200, 80, 40, 255}, 12, "shape");
    list.AddArt(viewport, {130, 10, 50, 50}, "art/coin.svg", {255, 200, 120, 180}, "coin");
    list.AddText(viewport, {10, 80, 220, 60}, "+12.3K", 32, true, engine::Align::kCenter,
                 {255, 244, 200, 255}, *fonts, "text", {28, 18, 0, 235}, 1.1f);
    // Drawn straight the first time, and from kept copies once they were asked for again.
    std::vector<std::vector<Uint8>> pictures;
    for (int draw = 0; draw < 3; ++draw) {
      painter.Draw(list, {0, 0, kW, kH}, {30, 60, 90, 255});
      SDL_RenderFlush(renderer);
      const auto* pixels = static_cast<const Uint8*>(surface->pixels);
      pictures.emplace_back(pixels, pixels + surface->pitch * kH);
    }
    const std::vector<Uint8>& straight = pictures.front();
    const std::vector<Uint8>& kept = pictures.back();
    int ink = 0, differ = 0;
    for (std::size_t i = 0; i < straight.size(); ++i) {
      if (i % 4 == 3) continue;  // the format's unused byte
      ink += straight[i] != straight[i % 4];
      differ += std::abs(straight[i] - kept[i]) > 3;
    }
    EXPECT_GT(ink, 1000) << "nothing was drawn";
    EXPECT_EQ(differ, 0) << "of " << straight.size() << " channels";
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  fonts.reset();
  TTF_Quit();
}

}  // namespace
}  // namespace outpost::desktop
