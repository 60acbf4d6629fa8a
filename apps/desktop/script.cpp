// Screenshots without a display: an outpost-sim script played on the real game, each `shot NAME`
// drawn by the same painter as the window, into a software renderer over a surface.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cctype>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "apps/common/compose.h"
#include "apps/common/play_input.h"
#include "apps/desktop/fonts.h"
#include "apps/desktop/painter.h"
#include "apps/desktop/run.h"
#include "apps/sim/runner.h"

namespace outpost::desktop {

namespace {

// A shot's name becomes a file name in the shots folder, and must stay there.
bool PlainName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

class ShotWriter {
 public:
  ShotWriter(FontSet& fonts, std::filesystem::path asset_dir, std::filesystem::path folder,
             int width, int height)
      : fonts_(fonts),
        asset_dir_(std::move(asset_dir)),
        folder_(std::move(folder)),
        width_(width),
        height_(height) {}
  ~ShotWriter() {
    painter_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
  }

  /// A new game: its taps go through an input of its own.
  void Made(app::Session& session) { input_ = std::make_unique<app::PlayInput>(session, nullptr); }
  /// A script's tap lands on the button as a finger would, rising amount and all; the game's
  /// clock is the picture's.
  void Tap(app::Session& session, engine::Node& button) {
    input_->Tap(button, session.engine().time());
  }

  /// Empty on success, else what went wrong.
  std::string Shoot(app::Session& session, std::string_view name) {
    if (!PlainName(name)) {
      return "shot " + std::string(name) + ": a shot's name is a file name of letters, digits, " +
             "'_', '-' and '.'";
    }
    engine::Scene& scene = session.scene();
    if (surface_ == nullptr) {
      // Without a size: the reference canvas one pixel a unit, and the banner's strip above it
      // if it is up. With one, the game lays itself out on it as on a phone's screen.
      const int width = width_ > 0 ? width_ : static_cast<int>(scene.canvas_width);
      const int height =
          height_ > 0
              ? height_
              : static_cast<int>(scene.canvas_height + engine::render::AdLayer::TopBand(
                                                           session.engine().ads().overlay()));
      surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
      renderer_ = surface_ == nullptr ? nullptr : SDL_CreateSoftwareRenderer(surface_);
      if (renderer_ == nullptr) return std::string("cannot make a picture: ") + SDL_GetError();
      painter_ = std::make_unique<Painter>(renderer_, fonts_, asset_dir_);
    }
    const auto viewport = app::GameViewport(session, static_cast<float>(surface_->w),
                                            static_cast<float>(surface_->h));
    app::ComposeGame(list_, session, viewport, fonts_, input_->look(), ad_layer_);
    app::ComposeEffects(list_, session, viewport, fonts_);
    painter_->Draw(list_, {0, 0, static_cast<float>(surface_->w), static_cast<float>(surface_->h)},
                   scene.background);
    SDL_RenderPresent(renderer_);
    const std::filesystem::path file = folder_ / (std::string(name) + ".png");
    if (IMG_SavePNG(surface_, file.c_str()) != 0) {
      return "shot " + std::string(name) + ": cannot write " + file.string() + ": " +
             IMG_GetError();
    }
    return {};
  }

 private:
  FontSet& fonts_;
  std::filesystem::path asset_dir_;
  std::filesystem::path folder_;
  int width_ = 0, height_ = 0;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
  engine::render::DrawList list_;
  engine::render::AdLayer ad_layer_;
  std::unique_ptr<app::PlayInput> input_;
};

}  // namespace

sim::RunnerOptions ScriptRunnerOptions(const Options& options) {
  // The same defaults as outpost-sim, so a script plays the same game in both.
  sim::RunnerOptions runner_options;
  runner_options.store = options.store;
  runner_options.scene = options.scene;
  if (options.system_language) runner_options.system_language = *options.system_language;
  runner_options.dev = options.dev;
  return runner_options;
}

int RunScript(const Options& options) {
  const std::filesystem::path& script = *options.script;
  std::ifstream in(script, std::ios::binary);
  if (!in) {
    std::cerr << script.string() << ": cannot read the script\n";
    return kBadInput;
  }
  std::stringstream text;
  text << in.rdbuf();

  std::error_code error_code;
  std::filesystem::create_directories(*options.shots, error_code);
  if (error_code) {
    std::cerr << "outpost: --shots " << options.shots->string() << ": " << error_code.message()
              << "\n";
    return kBadInput;
  }
  if (TTF_Init() != 0) {
    std::cerr << "outpost: cannot start the text renderer: " << TTF_GetError() << "\n";
    return kFailed;
  }
  struct Quit {
    ~Quit() {
      IMG_Quit();
      TTF_Quit();
      SDL_Quit();
    }
  } quit;
  std::string error;
  std::unique_ptr<FontSet> fonts = FontSet::Load(&error);
  if (!fonts) {
    std::cerr << "outpost: " << error << "\n";
    return kFailed;
  }

  ShotWriter writer(*fonts, options.scene.parent_path(), *options.shots, options.shot_width,
                    options.shot_height);
  std::string shot_error;
  sim::RunnerOptions runner_options = ScriptRunnerOptions(options);
  runner_options.shot = [&](sim::Runner& runner, std::string_view name) {
    if (!shot_error.empty()) return;
    shot_error = writer.Shoot(runner.session(), name);
    if (!shot_error.empty()) std::cerr << script.string() << ": " << shot_error << "\n";
  };
  runner_options.made = [&](sim::Runner& runner) { writer.Made(runner.session()); };
  runner_options.tap = [&](sim::Runner& runner, engine::Node& button) {
    writer.Tap(runner.session(), button);
  };
  sim::Runner runner(runner_options, std::cout, std::cerr);
  if (int code = runner.Start()) return code;
  const int code = runner.RunScript(text.str(), script.string());
  if (code != sim::kOk) return code;
  return shot_error.empty() ? kOk : kBadInput;
}

}  // namespace outpost::desktop
