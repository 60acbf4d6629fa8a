// The window a person plays in: SDL2 input in, the scene drawn out, and a loop that sleeps
// until the next frame that can change what is on screen.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/compose.h"
#include "apps/common/play_input.h"
#include "apps/common/session.h"
#include "apps/desktop/dev_overlay.h"
#include "apps/desktop/fonts.h"
#include "apps/desktop/gpu.h"
#include "apps/desktop/painter.h"
#include "apps/desktop/run.h"
#include "apps/desktop/sound.h"
#include "engine/render/overlays.h"
#include "engine/store/sqlite_store.h"
#include "game/save/transfer.h"

namespace outpost::desktop {

namespace {

using engine::AdOverlay;
using engine::render::AdLayer;

constexpr double kFramePeriod = 1.0 / 60.0;
// The longest the loop sleeps at a time, even when nothing is due at all.
constexpr double kLongestSleep = 10;
constexpr int kTimeScales[] = {1, 10, 60};
// The mouse's pointer, apart from every finger's.
constexpr std::int64_t kMouse = -1;

double Now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

// Whether the renderer draws through a GL that rasterises on the CPU after all: the display
// could not tell (DisplayHasNoGpu), or it offered a GPU that the GL driver does not use. SDL's
// own software renderer then does the same work without the GL's threads and shaders.
bool OnSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = get_string == nullptr ? nullptr : get_string(kGlRenderer);
  if (name == nullptr) return false;
  const std::string_view gl(reinterpret_cast<const char*>(name));
  return gl.find("llvmpipe") != std::string_view::npos ||
         gl.find("softpipe") != std::string_view::npos || gl.find("SWR") != std::string_view::npos;
}

// With OUTPOST_FRAME_LOG=FILE, one line a present with the wall-clock time, for
// bench/at_rest.sh to count redraws and time the first frame.
class FrameLog {
 public:
  FrameLog() {
    if (const char* path = std::getenv("OUTPOST_FRAME_LOG")) file_ = std::fopen(path, "w");
  }
  ~FrameLog() {
    if (file_ != nullptr) std::fclose(file_);
  }
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;
  void Present() {
    if (file_ == nullptr) return;
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    std::fprintf(file_, "present %lld.%06ld\n", static_cast<long long>(t.tv_sec), t.tv_nsec / 1000);
    std::fflush(file_);
  }

 private:
  std::FILE* file_ = nullptr;
};

int NoDisplay(const std::string& why) {
  std::cerr << "outpost: there is no display to open the game's window on (" << why << ").\n"
            << "To play without a window, use the headless runner: outpost-sim SCRIPT (see\n"
            << "outpost-sim --help), or make screenshots with outpost --script FILE --shots DIR.\n";
  return kFailed;
}

// Letters by the key's name on the player's layout, or by its place on a non-Latin one.
char LetterOf(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<char>('A' + (key.sym - SDLK_a));
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
    return static_cast<char>('A' + (key.scancode - SDL_SCANCODE_A));
  }
  return 0;
}

// The settings panel's clipboard is the system's; a confirmed import ends the window's loop,
// and Run starts the game again over the replaced save.
class DesktopHost final : public app::SettingsHost {
 public:
  void CopyCode(std::string_view code) override {
    const std::string text(code);
    SDL_SetClipboardText(text.c_str());
  }
  std::optional<std::string> PasteCode() override {
    if (SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
  }
  void ReplaceSave(const save::SaveSnapshot& snapshot) override { replacing = snapshot; }

  std::optional<save::SaveSnapshot> replacing;
};

class GameWindow {
 public:
  GameWindow(const Options& options, app::Session& session, engine::SqliteStore& store,
             engine::render::Notice& notice, FontSet& fonts, const DesktopHost& host)
      : options_(options),
        session_(session),
        store_(store),
        notice_(notice),
        fonts_(fonts),
        host_(host),
        input_(session, &notice) {}
  ~GameWindow() {
    painter_.reset();
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
  }

  bool Open();
  /// `first_picture` runs once, right after the first picture is on the screen.
  void Loop(const std::function<void()>& first_picture);

 private:
  void Handle(const SDL_Event& e);
  /// The events already taken from the window, without asking it again.
  void HandleQueued();
  /// A finger or the mouse, at the drawable's pixels: `kind` is SDL's down, motion or up.
  void Pointer(std::uint32_t kind, std::int64_t pointer, float px, float py);
  void Minimise();
  void Resume();
  /// The wall-clock time of the next frame that can change the picture.
  double WakeAt();
  /// Every frame due by `now`, each of one period, so the rules see the frames of a loop that
  /// never slept.
  void RunDueFrames(double now);
  void Step();
  bool Changed(double now);
  void Draw(double now);
  void DrawOnSurface(int w, int h, const engine::render::Rect& whole);
  void DrawOnTexture(int w, int h, const engine::render::Rect& whole);
  /// A new picture is on the screen.
  void Presented();
  float PixelRatio() const;
  engine::render::Viewport CurrentViewport() const;

  const Options& options_;
  app::Session& session_;
  engine::SqliteStore& store_;
  engine::render::Notice& notice_;
  FontSet& fonts_;
  const DesktopHost& host_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
  // The last picture, kept so that a change redraws only the part it touches: the window's own
  // surface where the software renderer draws straight into it, else a texture.
  bool on_surface_ = false;
  SDL_Texture* picture_ = nullptr;
  int picture_width_ = 0, picture_height_ = 0;
  std::vector<SDL_Rect> changed_;
  std::uint64_t presents_ = 0;
  engine::render::Damage damage_;
  bool running_ = true;
  FrameLog frame_log_;

  engine::render::DrawList list_;
  app::PlayInput input_;
  AdLayer ad_layer_;
  DevOverlay dev_;
  int time_scale_ = 1;

  // What the last picture showed, to tell whether a new one is needed.
  bool dirty_ = true;
  // The window's own picture is gone or stale (exposed, resized, a reset): present again even
  // where the kept picture has not changed.
  bool repaint_ = true;
  std::uint64_t drawn_revision_ = 0;
  AdOverlay drawn_ad_;
  engine::PurchaseSheet drawn_sheet_;
  bool drawn_effects_ = false;
  bool drawn_notice_ = false;

  bool minimised_ = false;
  double minimised_at_ = 0;
  // When the next frame is due, and how long the loop last meant to sleep (wall clock).
  double next_frame_ = 0;
  double planned_wake_ = 0;
  // Input came, or the picture just changed after input: the next frame runs whatever the
  // game's clocks say, since what input sets going a component may pick up only a frame later.
  // At rest the clocks name the very frame of each change, so a change there wakes nothing more.
  bool stirred_ = true;
  bool after_input_ = true;
};

bool GameWindow::Open() {
  const engine::Scene& scene = session_.scene();
  int width = 450, height = 800;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
    height = static_cast<int>(usable.h * 0.9);
    width = static_cast<int>(
        std::lround(static_cast<float>(height) * scene.canvas_width / scene.canvas_height));
  }
  window_ = SDL_CreateWindow("Outpost", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    NoDisplay(SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 180, 320);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Vsync keeps presents in step with the screen where there is one to follow; the loop's own
  // limit holds the 60 frames a second everywhere else (a virtual display reports vsync and
  // does not wait).
  if (DisplayHasNoGpu(window_)) {
    // Or SDL would show the software picture through a GL all the same.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  } else {
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  }
  if (renderer_ != nullptr && OnSoftwareGl(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // Or SDL would show the software picture through that same GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    std::cerr << "outpost: cannot draw in the window: " << SDL_GetError() << "\n";
    return false;
  }
  SDL_RendererInfo info;
  on_surface_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  painter_ = std::make_unique<Painter>(renderer_, fonts_, options_.scene.parent_path());
  return true;
}

void GameWindow::Loop(const std::function<void()>& first_picture) {
  next_frame_ = planned_wake_ = Now();
  bool awaiting_first = true;
  SDL_Event e;
  while (running_ && !host_.replacing) {
    if (minimised_) {
      // No frames and no game time, and nothing to do until the window is back.
      if (SDL_WaitEvent(&e)) Handle(e);
      HandleQueued();
      continue;
    }
    const double now = Now();
    const double wake = WakeAt();
    if (now < wake) {
      // Asleep until that frame or until input comes, whichever is first.
      const double sleep = std::min(wake - now, kLongestSleep);
      planned_wake_ = now + sleep;
      if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(sleep * 1000)))) {
        // The frames due meanwhile run first, so the input lands between the same two frames
        // as in a loop that never slept.
        RunDueFrames(Now());
        Handle(e);
        HandleQueued();
        stirred_ = after_input_ = true;
        continue;
      }
    } else {
      planned_wake_ = now;
      SDL_PumpEvents();
    }
    const double stepped = Now();
    RunDueFrames(stepped);
    SDL_Event peek;
    if (SDL_PeepEvents(&peek, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      HandleQueued();
      stirred_ = after_input_ = true;
    }
    if (!running_ || minimised_) continue;
    const std::uint64_t presents = presents_;
    if (Changed(stepped)) Draw(stepped);
    // What input set going goes on as long as each frame it runs changes the picture.
    if (presents_ == presents) {
      after_input_ = false;
    } else if (after_input_) {
      stirred_ = true;
    }
    if (awaiting_first && presents_ > 0) {
      awaiting_first = false;
      if (first_picture) first_picture();
    }
  }
}

double GameWindow::WakeAt() {
  // What moves by the window's own clock, and what input asked for, wants every frame.
  // The effects say when they next change through the engine; the frame after they end clears
  // them away.
  if (stirred_ || dirty_ || repaint_ || dev_.shown() || drawn_effects_) {
    return next_frame_;
  }
  // Each frame moves the game on by time_scale_ periods.
  const double frames = app::FramesToNextChange(session_, list_, kFramePeriod * time_scale_);
  double wake = next_frame_ + (frames - 1) * kFramePeriod;
  if (drawn_notice_) wake = std::min(wake, notice_.Until());
  return wake;
}

void GameWindow::RunDueFrames(double now) {
  // A stall (a suspended machine, a debugger) is not made up in a burst: past the wake the loop
  // planned, no more than the engine's longest frame of time is caught up.
  const double late = now - std::max(planned_wake_, next_frame_);
  if (late > engine::Engine::kMaxFrameTime) {
    next_frame_ += std::floor((late - engine::Engine::kMaxFrameTime) / kFramePeriod) * kFramePeriod;
  }
  while (next_frame_ <= now) {
    Step();
    next_frame_ += kFramePeriod;
    stirred_ = false;
  }
}

void GameWindow::HandleQueued() {
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(e);
}

void GameWindow::Step() {
  // Faster play runs more frames, each of a normal length, so no rule sees a longer frame.
  // Behind a full-screen ad the engine lets the time pass for the ad alone.
  for (int i = 0; i < time_scale_; ++i) session_.engine().Frame(kFramePeriod);
}

void GameWindow::Minimise() {
  if (minimised_) return;
  minimised_ = true;
  minimised_at_ = Now();
  // A finger still down when the window went away lifts somewhere the game never sees.
  input_.CancelAll();
  session_.engine().SetPaused(true);
}

void GameWindow::Resume() {
  if (!minimised_) return;
  minimised_ = false;
  // The ad network's clock went on meanwhile, as a phone's would; the game's did not.
  session_.engine().PassTime(Now() - minimised_at_);
  session_.engine().SetPaused(false);
  next_frame_ = planned_wake_ = Now();
  dirty_ = repaint_ = true;
}

void GameWindow::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    case SDL_RENDER_TARGETS_RESET:
      damage_.Invalidate();
      dirty_ = repaint_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      // Every texture is gone with the device: start the caches and the picture afresh.
      painter_ = std::make_unique<Painter>(renderer_, fonts_, options_.scene.parent_path());
      if (picture_ != nullptr) SDL_DestroyTexture(picture_);
      picture_ = nullptr;
      damage_.Invalidate();
      dirty_ = repaint_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          Minimise();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          Resume();
          break;
        default:
          dirty_ = repaint_ = true;  // resized, exposed, shown
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches come as finger events of their own, so each finger taps by itself.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      const float ratio = PixelRatio();
      Pointer(e.type, kMouse, static_cast<float>(e.button.x) * ratio,
              static_cast<float>(e.button.y) * ratio);
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID || (e.motion.state & SDL_BUTTON_LMASK) == 0) break;
      const float ratio = PixelRatio();
      Pointer(e.type, kMouse, static_cast<float>(e.motion.x) * ratio,
              static_cast<float>(e.motion.y) * ratio);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // A notch (or a touchpad's equal swipe) scrolls this far; up shows what is above.
      constexpr float kNotch = 80;
      float turn = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turn = -turn;
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      const float ratio = PixelRatio();
      input_.SetViewport(CurrentViewport());
      if (input_.Wheel(static_cast<float>(mx) * ratio, static_cast<float>(my) * ratio,
                       -turn * kNotch)) {
        dirty_ = true;
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int w = 0, h = 0;
      SDL_GetRendererOutputSize(renderer_, &w, &h);
      Pointer(e.type, e.tfinger.fingerId, e.tfinger.x * static_cast<float>(w),
              e.tfinger.y * static_cast<float>(h));
      break;
    }
    case SDL_KEYDOWN: {
      if (e.key.repeat != 0) break;
      const SDL_Keysym& key = e.key.keysym;
      if (options_.dev && key.sym == SDLK_F1) {
        dev_.NextPage();
        dirty_ = true;
      } else if (options_.dev && key.sym >= SDLK_1 && key.sym <= SDLK_3) {
        time_scale_ = kTimeScales[key.sym - SDLK_1];
        dirty_ = true;
      } else if (const char letter = LetterOf(key)) {
        // The engine keeps the reset key from the game outside developer mode.
        session_.engine().KeyDown(letter);
      }
      break;
    }
    default:
      break;
  }
}

void GameWindow::Pointer(std::uint32_t kind, std::int64_t pointer, float px, float py) {
  // From the window as it is now: a click may come before the first picture or after a resize.
  input_.SetViewport(CurrentViewport());
  bool changed = false;
  if (kind == SDL_MOUSEBUTTONDOWN || kind == SDL_FINGERDOWN) {
    changed = input_.Down(pointer, px, py, Now());
  } else if (kind == SDL_MOUSEMOTION || kind == SDL_FINGERMOTION) {
    changed = input_.Move(pointer, px, py);
  } else {
    changed = input_.Up(pointer, px, py, Now());
  }
  if (changed) dirty_ = true;
}

bool GameWindow::Changed(double now) {
  const bool ad_changed =
      AdLayer::Differs(session_.engine().ads().overlay(), drawn_ad_) ||
      engine::render::PurchaseLayer::Differs(session_.engine().purchases().sheet(), drawn_sheet_);
  // A last picture after the effects are gone clears them away.
  return dirty_ || dev_.shown() || session_.scene().revision() != drawn_revision_ || ad_changed ||
         app::EffectsMoving(session_) || drawn_effects_ || notice_.Showing(now) != drawn_notice_;
}

void GameWindow::Draw(double now) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  engine::Scene& scene = session_.scene();
  // Letterboxed in the scene's own background, so a window of another shape shows no bars.
  const engine::render::Viewport viewport = CurrentViewport();
  const AdOverlay ad = session_.engine().ads().overlay();
  app::ComposeGame(list_, session_, viewport, fonts_, input_.look(), ad_layer_);
  notice_.AddTo(list_, viewport, fonts_, now);
  app::ComposeEffects(list_, session_, viewport, fonts_);
  dev_.AddTo(list_, static_cast<float>(w), static_cast<float>(h), PixelRatio(), fonts_, session_,
             store_, time_scale_);
  const engine::render::Rect whole{0, 0, static_cast<float>(w), static_cast<float>(h)};
  if (on_surface_) {
    DrawOnSurface(w, h, whole);
  } else {
    DrawOnTexture(w, h, whole);
  }
  dirty_ = false;
  repaint_ = false;
  drawn_revision_ = scene.revision();
  drawn_ad_ = ad;
  drawn_sheet_ = session_.engine().purchases().sheet();
  drawn_effects_ = app::EffectsMoving(session_);
  drawn_notice_ = notice_.Showing(now);
}

void GameWindow::DrawOnSurface(int w, int h, const engine::render::Rect& whole) {
  if (picture_width_ != w || picture_height_ != h) {
    // A new size is a new surface, with nothing on it yet.
    picture_width_ = w;
    picture_height_ = h;
    damage_.Invalidate();
  }
  const Rgba background = session_.scene().background;
  bool changed = false;
  if (!damage_.Update(list_, whole).Empty()) {
    changed_.clear();
    for (const engine::render::Rect& part : damage_.areas()) {
      painter_->Draw(list_, part, background);
      // Damage comes in whole pixels.
      changed_.push_back({static_cast<int>(part.x), static_cast<int>(part.y),
                          static_cast<int>(part.w), static_cast<int>(part.h)});
    }
    SDL_RenderFlush(renderer_);
    changed = true;
  }
  // The display gets only the parts that changed, unless it lost the whole picture.
  if (repaint_) {
    SDL_UpdateWindowSurface(window_);
  } else if (changed) {
    SDL_UpdateWindowSurfaceRects(window_, changed_.data(), static_cast<int>(changed_.size()));
  }
  if (repaint_ || changed) Presented();
}

void GameWindow::Presented() {
  frame_log_.Present();
  ++presents_;
}

void GameWindow::DrawOnTexture(int w, int h, const engine::render::Rect& whole) {
  engine::Scene& scene = session_.scene();
  if (SDL_RenderTargetSupported(renderer_) &&
      (picture_ == nullptr || picture_width_ != w || picture_height_ != h)) {
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    picture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (picture_ != nullptr) SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
    picture_width_ = w;
    picture_height_ = h;
    damage_.Invalidate();
  }
  // A picture only when a pixel of it changed, or the window lost what it showed.
  bool present = repaint_;
  if (picture_ == nullptr) {
    painter_->Draw(list_, whole, scene.background);
    present = true;
  } else {
    const engine::render::Rect area = damage_.Update(list_, whole);
    if (!area.Empty()) {
      SDL_SetRenderTarget(renderer_, picture_);
      for (const engine::render::Rect& part : damage_.areas()) {
        painter_->Draw(list_, part, scene.background);
      }
      SDL_SetRenderTarget(renderer_, nullptr);
      present = true;
    }
    if (present) SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
  }
  if (present) {
    SDL_RenderPresent(renderer_);
    Presented();
  }
}

float GameWindow::PixelRatio() const {
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  return ww > 0 && pw > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
}

engine::render::Viewport GameWindow::CurrentViewport() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return app::GameViewport(session_, static_cast<float>(w), static_cast<float>(h));
}

}  // namespace

int RunWindow(const Options& options) {
  // Asked first, so that SDL does not try every kind of display and complain about each.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("SDL_VIDEODRIVER") == nullptr) {
    return NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  // A tap on the window that also brings it to the front counts as a tap: a player tapping
  // away should not lose the first one.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return NoDisplay(SDL_GetError());
  struct Quit {
    ~Quit() {
      IMG_Quit();
      if (TTF_WasInit()) TTF_Quit();
      SDL_Quit();
    }
  } quit;
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (driver == "dummy" || driver == "offscreen") {
    return NoDisplay("the video driver is " + std::string(driver));
  }
  if (TTF_Init() != 0) {
    std::cerr << "outpost: cannot start the text renderer: " << TTF_GetError() << "\n";
    return kFailed;
  }
  std::string error;
  std::unique_ptr<FontSet> fonts = FontSet::Load(&error);
  if (!fonts) {
    std::cerr << "outpost: " << error << "\n";
    return kFailed;
  }

  std::filesystem::path store_path =
      options.store.value_or(DefaultStorePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  if (store_path.empty()) {
    std::cerr << "outpost: neither XDG_DATA_HOME nor HOME is set, so there is no data folder for "
                 "the save; name a file with --store PATH\n";
    return kBadInput;
  }
  engine::render::Notice notice;
  app::Session* live = nullptr;
  auto report = [&](const std::string& message) {
    notice.Show(message, Now());
    // Once the game runs, its log echoes to stderr; before, nothing else would print it.
    if (live != nullptr) {
      live->device().DebugLog(message);
    } else {
      std::cerr << "outpost: " << message << "\n";
    }
  };
  std::unique_ptr<engine::SqliteStore> store =
      engine::SqliteStore::Open(store_path, report, app::SavedRowCheck());
  // The app store's own record of purchases, beside the save and never in it.
  const std::filesystem::path record_path = engine::PurchaseRecordPath(store_path);
  std::unique_ptr<engine::SqliteStore> record = engine::SqliteStore::Open(record_path, report);
  // The player's settings, beside the save and never in it.
  engine::SettingsFile settings_file(engine::SettingsPathFor(store_path));
  engine::StoredSettings settings(settings_file, report);

  app::SessionOptions session_options;
  session_options.scene = options.scene;
  session_options.locale = LocaleFor(options);
  session_options.engine.dev_mode = options.dev;
  session_options.purchase_record = record.get();
  session_options.settings = &settings;
  // A player's game logs a mistake in the game's code once and plays on.
  session_options.engine.strict = false;
  DesktopHost host;
  std::unique_ptr<engine::audio::SoundBank> bank;
  std::unique_ptr<SdlSound> sound;
  // Once more after each import the player confirms, over the replaced save.
  for (;;) {
    std::vector<engine::Problem> problems;
    std::unique_ptr<app::Session> session =
        app::Session::Create(session_options, *store, &problems);
    if (!session) {
      for (const auto& p : problems) std::cerr << p.ToString() << "\n";
      std::cerr << "outpost: the scene has " << problems.size()
                << (problems.size() == 1 ? " problem" : " problems")
                << "; the game does not start\n";
      return kBadInput;
    }
    session->device().echo = [](std::string_view line) {
      std::cerr << "outpost: " << line << "\n";
    };
    session->settings_panel().SetHost(&host);
    live = session.get();
    session->engine().Start();

    GameWindow game(options, *session, *store, notice, *fonts, host);
    if (!game.Open()) return kFailed;
    // Finding the audio device can take a tenth of a second: the game shows itself first. The
    // speakers, and the bank they play from, outlive the games an import starts again.
    game.Loop([&] {
      if (bank == nullptr) {
        bank = std::make_unique<engine::audio::SoundBank>();
        sound = SdlSound::Open(*bank);
      }
      if (sound == nullptr) session->device().DebugLog("no audio device: the game plays silently");
      session->audio().SetSink(sound.get());
    });
    session->audio().SetSink(nullptr);
    if (!host.replacing) break;
    // The old game is stopped: no save tick of it can write over the code's keys.
    live = nullptr;
    session.reset();
    save::ReplaceSave(*host.replacing, *store);
    host.replacing.reset();
  }
  return kOk;
}

}  // namespace outpost::desktop
