// The effects playing now: bursts of particles, texts that rise or fly, and objects drawn
// squashed or tinted for a moment. Every picture is worked out from the time since an effect
// started, so it is the same at any frame rate; the particles live in a pool of fixed size
// (no allocation once made; when it is full the oldest gives way). Effects draw objects of their
// own and never change the scene: the objects they act on are only drawn differently.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/effects/definition.h"
#include "engine/render/draw_list.h"
#include "engine/scene.h"
#include "platform/change_source.h"

namespace outpost::engine::effects {

/// Where and on what an effect plays, on the canvas.
struct Request {
  /// Where it starts: the particles burst from here, its text starts from here.
  float x = 0, y = 0;
  /// An object its scale and colour tweens act on (drawn so, never changed); null for none.
  const Node* on = nullptr;
  /// Where its path goes.
  float to_x = 0, to_y = 0;
  /// A text of its own, drawn as its tweens say; empty for none. Kept up to kMostText bytes.
  std::string_view text = {};
  /// Its text's top stays at or below this.
  float ceiling = std::numeric_limits<float>::lowest();
};

class Effects final : public ChangeSource {
 public:
  static constexpr std::size_t kMostParticles = 256;
  static constexpr std::size_t kMostPlaying = 32;
  static constexpr std::size_t kMostText = 31;

  /// The definitions outlive the effects (the scene's).
  explicit Effects(std::span<const Definition> definitions = {});

  const Definition* Find(std::string_view name) const;
  /// Starts the effect at game time `now`; false for a name that is not defined. The same
  /// effect on the same object starts again rather than twice.
  bool Play(std::string_view name, const Request& request, double now);
  /// Ends an effect that holds (a button let go of); false when it was not playing there.
  bool Stop(std::string_view name, const Node* on, double now);
  /// Anything is still moving at `now`: until then the picture changes. An effect that holds
  /// still once it is there changes nothing.
  bool Active(double now) const;
  /// `now` while anything moves, else never: an effect starts only when something is played.
  double NextChangeAt(double now, float) const override { return Active(now) ? now : kNever; }
  /// Drops what has ended and works out how the objects acted on are drawn at `now`.
  std::span<const render::ObjectLook> Update(double now);
  /// The particles and texts at `now`, on top of what is in the list.
  void AddTo(render::DrawList& list, const render::Viewport& viewport, render::TextMetrics& metrics,
             double now) const;
  /// The effects playing at `now`, oldest first: name and start.
  std::vector<std::pair<std::string_view, double>> Playing(double now) const;
  /// Stops everything at once (a new game).
  void Clear();

  std::size_t live_particles(double now) const;

 private:
  struct Instance {
    const Definition* def = nullptr;
    std::uint64_t serial = 0;  // the order it was played in
    double start = 0;
    double end = -1;  // nothing plays here once now >= end
    double moving_until = -1;
    Request at;
    std::array<char, kMostText + 1> text{};
    std::size_t text_size = 0;
    float side = 0;  // how far it stepped aside from a crowd
  };
  struct Particle {
    const Definition* def = nullptr;
    std::uint64_t serial = 0;
    double start = 0;
    double end = -1;
    float x = 0, y = 0, vx = 0, vy = 0;
  };
  struct Pose {
    float dx = 0, dy = 0, path = 0, scale = 1;
    Rgba color{255, 255, 255, 255};
    bool tinted = false;
  };
  static Pose PoseAt(const Definition& def, double elapsed);
  Particle& FreeParticle(double now);
  Instance& FreeInstance(const Definition& def, const Node* on, double now);

  std::span<const Definition> definitions_;
  std::array<Instance, kMostPlaying> playing_{};
  std::array<Particle, kMostParticles> particles_{};
  std::array<render::ObjectLook, kMostPlaying> looks_{};
  std::uint64_t plays_ = 0;
  // Each definition's last play and how many have come quickly after each other.
  struct Crowding {
    double last = -1;
    int run = 0;
  };
  std::vector<Crowding> crowds_;
};

}  // namespace outpost::engine::effects
