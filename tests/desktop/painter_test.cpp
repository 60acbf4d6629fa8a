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

// A painter that draws on a small surface of its own, through SDL's software renderer.
class PainterOnASurface : public ::testing::Test {
 protected:
  static constexpr int kW = 240, kH = 160;

  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    std::string error;
    fonts = FontSet::Load(&error);
    ASSERT_NE(fonts, nullptr) << error;
    surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    painter = std::make_unique<Painter>(renderer, *fonts, OUTPOST_SOURCE_DIR "/assets");
    viewport.canvas_width = kW;
    viewport.canvas_height = kH;
  }
  void TearDown() override {
    // The painter's textures go before their renderer.
    painter.reset();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (surface != nullptr) SDL_FreeSurface(surface);
    fonts.reset();
    TTF_Quit();
  }

  std::unique_ptr<FontSet> fonts;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Painter> painter;
  engine::render::Viewport viewport;
};

TEST_F(PainterOnASurface, KeptCopiesLookAsTheTextureStretchedAndTintedEachTime) {
  // A tinted rounded shape, a fading tinted coin, and a text grown by a tween with its outline.
  DrawList list;
  list.AddShape(viewport, {10, 10, 100, 60}, {200, 80, 40, 255}, 12, "shape");
  list.AddArt(viewport, {130, 10, 50, 50}, "art/coin.svg", {255, 200, 120, 180}, "coin");
  list.AddText(viewport, {10, 80, 220, 60}, "+12.3K", 32, true, engine::Align::kCenter,
               {255, 244, 200, 255}, *fonts, "text", {28, 18, 0, 235}, 1.1f);
  // Drawn straight the first time, and from kept copies once they were asked for again.
  std::vector<std::vector<Uint8>> pictures;
  for (int draw = 0; draw < 3; ++draw) {
    painter->Draw(list, {0, 0, kW, kH}, {30, 60, 90, 255});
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

// A line is measured by drawing it, and the painter takes that drawing: the width must be the
// one measuring alone gives, and the drawing the one the painter would have made.
TEST(Painter, ALineMeasuredByDrawingItIsAsWideAndDrawnOnce) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  std::string error;
  std::unique_ptr<FontSet> measured = FontSet::Load(&error), drawn = FontSet::Load(&error);
  ASSERT_NE(measured, nullptr) << error;
  ASSERT_NE(drawn, nullptr) << error;
  const struct {
    const char* text;
    int px;
    bool bold;
  } kLines[] = {
      {"12.3K $", 40, true},     {"+1,250 RP/sec", 27, false},
      {"  spaced  ", 30, false}, {"Космическая станция", 26, true},
      {"29:05", 44, true},       {"W", 9, false},
  };
  for (const auto& line : kLines) {
    SCOPED_TRACE(line.text);
    const float width = measured->Width(line.text, line.px, line.bold);
    EXPECT_EQ(drawn->LineWidth(line.text, line.px, line.bold), width);
    SDL_Surface* surface = drawn->TakeDrawn(line.text, line.px, line.bold);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(static_cast<float>(surface->w), width);
    SDL_Surface* own =
        TTF_RenderUTF8_Blended(measured->Font(line.px, line.bold), line.text, {255, 255, 255, 255});
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->h, surface->h);
    for (int y = 0; y < own->h; ++y) {
      const auto* a = static_cast<const Uint8*>(own->pixels) + y * own->pitch;
      const auto* b = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
      ASSERT_TRUE(std::equal(a, a + own->w * 4, b)) << "row " << y;
    }
    SDL_FreeSurface(own);
    SDL_FreeSurface(surface);
    // Handed over once; a second look finds the width remembered and nothing drawn.
    EXPECT_EQ(drawn->TakeDrawn(line.text, line.px, line.bold), nullptr);
    EXPECT_EQ(drawn->LineWidth(line.text, line.px, line.bold), width);
    EXPECT_EQ(drawn->TakeDrawn(line.text, line.px, line.bold), nullptr);
  }
  measured.reset();
  drawn.reset();
  TTF_Quit();
}

// A part of the picture drawn again looks as the whole picture drawn at once, whatever was on
// the screen there before: the painter starts a part at an opaque fill that covers all of it, and
// a fill that misses the part by a pixel, or has rounded corners, hides nothing.
TEST_F(PainterOnASurface, APartDrawnAgainLooksAsTheWholePictureWhateverWasThere) {
  // Art under a plain fill, a rounded fill, a see-through fill and a text, each at its own size.
  DrawList list;
  list.AddArt(viewport, {100, 10, 50, 50}, "art/coin.svg", {255, 255, 255, 255}, "coin");
  list.AddShape(viewport, {20, 20, 120, 80}, {200, 80, 40, 255}, 0, "plain");
  list.AddShape(viewport, {150, 90, 60, 50}, {10, 200, 10, 255}, 12, "rounded");
  list.AddShape(viewport, {0, 110, 100, 50}, {250, 250, 250, 128}, 0, "see-through");
  list.AddText(viewport, {30, 40, 100, 40}, "+12.3K", 24, true, engine::Align::kCenter,
               {255, 244, 200, 255}, *fonts, "text");
  const Rgba letterbox{30, 60, 90, 255};
  const auto picture = [&] {
    SDL_RenderFlush(renderer);
    const auto* pixels = static_cast<const Uint8*>(surface->pixels);
    return std::vector<Uint8>(pixels, pixels + surface->pitch * kH);
  };
  // Drawn a few times first, so every part draws from the same kept copies as the whole.
  for (int draw = 0; draw < 3; ++draw) painter->Draw(list, {0, 0, kW, kH}, letterbox);
  const std::vector<Uint8> whole = picture();
  const struct {
    const char* name;
    Rect area;
  } kParts[] = {
      {"inside the plain fill, under the text", {30, 30, 60, 40}},
      {"the plain fill's edge, a pixel beyond it", {19, 30, 40, 40}},
      {"the art's part beyond the plain fill", {100, 5, 50, 20}},
      {"the rounded fill's corner", {150, 90, 12, 12}},
      {"inside the see-through fill", {10, 120, 30, 30}},
  };
  for (const auto& part : kParts) {
    SCOPED_TRACE(part.name);
    for (const Uint8 stale : {Uint8{0}, Uint8{255}}) {
      const Uint32 before = SDL_MapRGB(surface->format, stale, 0, static_cast<Uint8>(255 - stale));
      // Past the renderer's clip, which it leaves on the surface.
      SDL_SetClipRect(surface, nullptr);
      SDL_FillRect(surface, nullptr, before);
      painter->Draw(list, part.area, letterbox);
      const std::vector<Uint8> drawn = picture();
      int differ = 0;
      for (int y = int(part.area.y); y < int(part.area.y + part.area.h); ++y) {
        for (int x = int(part.area.x) * 4; x < int(part.area.x + part.area.w) * 4; ++x) {
          if (x % 4 == 3) continue;  // the format's unused byte
          differ += drawn[y * surface->pitch + x] != whole[y * surface->pitch + x];
        }
      }
      EXPECT_EQ(differ, 0) << "channels unlike the whole picture";
      // And nothing beyond the part.
      EXPECT_EQ(*static_cast<const Uint32*>(surface->pixels), before);
    }
  }
}

}  // namespace
}  // namespace outpost::desktop
