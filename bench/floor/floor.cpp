// The floor the desktop game is measured against: a bare SDL2 window of the game's size with as
// many labels as the game shows mid-game, a few of them ticking once a second, redrawn and
// presented only when one changes. Nothing a game could do at rest costs less than this.
//   outpost-floor [--labels N] [--changing N] [--moments M]
// --moments spreads the ticking labels over M moments a second (label i at moment i % M), as a
// game's readouts tick at moments of their own: each moment is a picture of its own.
// With OUTPOST_FRAME_LOG=FILE set it writes a line to FILE at each present, as `outpost` does.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Label {
  std::string text;
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
};

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Render(SDL_Renderer* renderer, TTF_Font* font, Label& label) {
  if (label.texture != nullptr) SDL_DestroyTexture(label.texture);
  label.texture = nullptr;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, label.text.c_str(), {230, 234, 250, 255});
  if (surface == nullptr) return;
  label.texture = SDL_CreateTextureFromSurface(renderer, surface);
  label.w = surface->w;
  label.h = surface->h;
  SDL_FreeSurface(surface);
}

}  // namespace

int main(int argc, char** argv) {
  int labels = 30, changing = 3, moments = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--labels") labels = std::atoi(argv[i + 1]);
    if (option == "--changing") changing = std::atoi(argv[i + 1]);
    if (option == "--moments") moments = std::atoi(argv[i + 1]);
  }
  if (labels < 1 || changing < 0 || changing > labels || moments < 1 || moments > 60) {
    std::fprintf(stderr,
                 "outpost-floor: --labels N (1 or more) --changing M (0..N) --moments K (1..60)\n");
    return 2;
  }
  FILE* log = nullptr;
  if (const char* path = std::getenv("OUTPOST_FRAME_LOG")) log = std::fopen(path, "w");

  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "outpost-floor: %s\n", SDL_GetError());
    return 1;
  }
  int width = 450, height = 800;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
    height = static_cast<int>(usable.h * 0.9);
    width = height * 720 / 1280;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow("Outpost floor", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, 0);
  SDL_Renderer* renderer =
      window == nullptr ? nullptr : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 22);
  if (renderer == nullptr || font == nullptr) {
    std::fprintf(stderr, "outpost-floor: %s\n", SDL_GetError());
    return 1;
  }

  std::vector<Label> shown(static_cast<std::size_t>(labels));
  for (int i = 0; i < labels; ++i) {
    shown[static_cast<std::size_t>(i)].text = "Label " + std::to_string(i);
    Render(renderer, font, shown[static_cast<std::size_t>(i)]);
  }
  long tick = 0;
  bool dirty = true;
  const Uint32 start = SDL_GetTicks();
  Uint32 next_tick = start + 1000 / moments;
  bool running = true;
  while (running) {
    if (dirty) {
      SDL_SetRenderDrawColor(renderer, 20, 24, 38, 255);
      SDL_RenderClear(renderer);
      for (int i = 0; i < labels; ++i) {
        const Label& label = shown[static_cast<std::size_t>(i)];
        const int columns = 2;
        const SDL_Rect where{20 + (i % columns) * width / columns,
                             20 + (i / columns) * (height - 40) / ((labels + 1) / columns), label.w,
                             label.h};
        SDL_RenderCopy(renderer, label.texture, nullptr, &where);
      }
      SDL_RenderPresent(renderer);
      if (log != nullptr) {
        std::fprintf(log, "present %.6f\n", WallSeconds());
        std::fflush(log);
      }
      dirty = false;
    }
    const Uint32 now = SDL_GetTicks();
    const int wait = now >= next_tick ? 0 : static_cast<int>(next_tick - now);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, wait)) {
      do {
        if (e.type == SDL_QUIT) running = false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) dirty = true;
      } while (SDL_PollEvent(&e));
      continue;
    }
    // A moment has come: its ticking labels show new numbers, as the game's readouts do.
    const int moment = static_cast<int>(tick % moments);
    const long second = tick / moments + 1;
    ++tick;
    next_tick = start + static_cast<Uint32>((tick + 1) * 1000 / moments);
    for (int i = moment; i < changing; i += moments) {
      Label& label = shown[static_cast<std::size_t>(i)];
      label.text = std::to_string(second * (i + 7)) + " $";
      Render(renderer, font, label);
      dirty = true;
    }
  }
  for (Label& label : shown) {
    if (label.texture != nullptr) SDL_DestroyTexture(label.texture);
  }
  TTF_CloseFont(font);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
  if (log != nullptr) std::fclose(log);
  return 0;
}
