#include "engine/effects/effects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace outpost::engine::effects {

namespace {

// A fixed spray for each play, so a burst looks the same whatever the frame rate.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

float Unit(std::uint64_t bits) {
  return static_cast<float>(bits >> 40) / static_cast<float>(1ULL << 24);
}

std::uint8_t Channel(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

Rgba Lerp(Rgba a, Rgba b, float t) {
  const auto mix = [t](std::uint8_t x, std::uint8_t y) {
    return Channel(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t);
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

std::array<float, 4> Evaluate(const Tween& tween, double elapsed) {
  const auto& keys = tween.keys;
  if (keys.empty()) return {};
  if (elapsed <= keys.front().time) return keys.front().value;
  if (elapsed >= keys.back().time) return keys.back().value;
  auto next = std::upper_bound(keys.begin(), keys.end(), elapsed,
                               [](double t, const TweenKey& k) { return t < k.time; });
  const TweenKey& b = *next;
  const TweenKey& a = *(next - 1);
  const double t = Ease(tween.easing, (elapsed - a.time) / (static_cast<double>(b.time) - a.time));
  std::array<float, 4> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<float>(a.value[i] + (static_cast<double>(b.value[i]) - a.value[i]) * t);
  }
  return out;
}

Rgba ColorAt(const std::vector<ColorKey>& keys, float at) {
  if (keys.empty()) return {};
  if (at <= keys.front().at) return keys.front().color;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (at < keys[i].at) {
      const ColorKey& a = keys[i - 1];
      const ColorKey& b = keys[i];
      return Lerp(a.color, b.color, (at - a.at) / (b.at - a.at));
    }
  }
  return keys.back().color;
}

}  // namespace

Effects::Effects(std::span<const Definition> definitions)
    : definitions_(definitions), crowds_(definitions.size()) {}

const Definition* Effects::Find(std::string_view name) const {
  for (const Definition& d : definitions_) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

Effects::Particle& Effects::FreeParticle(double now) {
  Particle* oldest = &particles_[0];
  for (Particle& p : particles_) {
    if (now >= p.end) return p;
    if (p.serial < oldest->serial) oldest = &p;
  }
  return *oldest;
}

Effects::Instance& Effects::FreeInstance(const Definition& def, const Node* on, double now) {
  if (on != nullptr) {
    for (Instance& i : playing_) {
      if (i.def == &def && i.at.on == on && now < i.end) return i;
    }
  }
  Instance* oldest = &playing_[0];
  for (Instance& i : playing_) {
    if (now >= i.end) return i;
    if (i.serial < oldest->serial) oldest = &i;
  }
  return *oldest;
}

bool Effects::Play(std::string_view name, const Request& request, double now) {
  const Definition* def = Find(name);
  if (def == nullptr) return false;
  ++plays_;
  Instance& instance = FreeInstance(*def, request.on, now);
  instance.def = def;
  instance.serial = plays_;
  instance.start = now;
  instance.moving_until = now + def->length;
  instance.end = def->hold ? std::numeric_limits<double>::infinity() : instance.moving_until;
  instance.at = request;
  instance.text_size = std::min(request.text.size(), kMostText);
  std::copy_n(request.text.data(), instance.text_size, instance.text.begin());
  instance.at.text = {};
  instance.side = 0;
  if (def->crowd.seconds > 0 && def->crowd.most > 0) {
    Crowding& crowd = crowds_[static_cast<std::size_t>(def - definitions_.data())];
    crowd.run = crowd.last >= 0 && now - crowd.last < def->crowd.seconds ? crowd.run + 1 : 0;
    crowd.last = now;
    // 0, right 1, left 1, right 2, left 2, ... and round again.
    const int n = crowd.run % (2 * def->crowd.most + 1);
    const int steps = (n + 1) / 2;
    instance.side = def->crowd.step * static_cast<float>(n % 2 == 1 ? steps : -steps);
  }
  if (def->particles) {
    const Particles& p = *def->particles;
    for (int i = 0; i < p.count; ++i) {
      Particle& particle = FreeParticle(now);
      const std::uint64_t seed = Mix(plays_ * 1024 + static_cast<std::uint64_t>(i));
      const float degrees = p.direction + p.spread * (Unit(seed) - 0.5f);
      const float radians = degrees * std::numbers::pi_v<float> / 180;
      const float speed = p.speed * (0.6f + 0.4f * Unit(Mix(seed)));
      particle = {def,
                  plays_,
                  now,
                  now + p.life,
                  request.x,
                  request.y,
                  speed * std::cos(radians),
                  speed * std::sin(radians)};
    }
  }
  return true;
}

bool Effects::Stop(std::string_view name, const Node* on, double now) {
  for (Instance& i : playing_) {
    if (i.def != nullptr && i.def->name == name && i.at.on == on && now < i.end) {
      i.def = nullptr;
      i.end = now;
      return true;
    }
  }
  return false;
}

bool Effects::Active(double now) const {
  return std::any_of(playing_.begin(), playing_.end(),
                     [now](const Instance& i) {
                       return i.def != nullptr && now < std::min(i.end, i.moving_until);
                     }) ||
         std::any_of(particles_.begin(), particles_.end(),
                     [now](const Particle& p) { return now < p.end; });
}

std::size_t Effects::live_particles(double now) const {
  return static_cast<std::size_t>(std::count_if(particles_.begin(), particles_.end(),
                                                [now](const Particle& p) { return now < p.end; }));
}

Effects::Pose Effects::PoseAt(const Definition& def, double elapsed) {
  Pose pose;
  for (const Tween& tween : def.tweens) {
    const std::array<float, 4> v = Evaluate(tween, elapsed);
    switch (tween.property) {
      case TweenProperty::kOffset:
        pose.dx = v[0];
        pose.dy = v[1];
        break;
      case TweenProperty::kPath:
        pose.path = v[0];
        break;
      case TweenProperty::kScale:
        pose.scale = v[0];
        break;
      case TweenProperty::kColor:
        pose.color = {Channel(v[0]), Channel(v[1]), Channel(v[2]), Channel(v[3])};
        pose.tinted = true;
        break;
    }
  }
  return pose;
}

std::span<const render::ObjectLook> Effects::Update(double now) {
  std::size_t n = 0;
  for (Instance& i : playing_) {
    if (i.def == nullptr) continue;
    if (now >= i.end) {
      i.def = nullptr;
      continue;
    }
    if (i.at.on == nullptr) continue;
    const Pose pose = PoseAt(*i.def, now - i.start);
    render::ObjectLook look{i.at.on, pose.scale, pose.tinted ? pose.color : Rgba{0, 0, 0, 0}};
    // One look an object: a second effect on it adds to the first.
    auto same = std::find_if(looks_.begin(), looks_.begin() + static_cast<std::ptrdiff_t>(n),
                             [&](const render::ObjectLook& o) { return o.node == i.at.on; });
    if (same == looks_.begin() + static_cast<std::ptrdiff_t>(n)) {
      looks_[n++] = look;
    } else {
      same->scale *= look.scale;
      if (look.tint.a > 0) same->tint = look.tint;
    }
  }
  return {looks_.data(), n};
}

void Effects::AddTo(render::DrawList& list, const render::Viewport& viewport,
                    render::TextMetrics& metrics, double now) const {
  // Oldest first, so the newest is on top.
  for (const Particle& p : particles_) {
    if (now >= p.end || now < p.start) continue;
    const Particles& def = *p.def->particles;
    const auto t = static_cast<float>(now - p.start);
    const float x = p.x + p.vx * t;
    const float y = p.y + p.vy * t + def.gravity * t * t / 2;
    const Rgba color = ColorAt(def.colors, t / def.life);
    const render::Rect box{x - def.size / 2, y - def.size / 2, def.size, def.size};
    if (def.image.empty()) {
      list.AddShape(viewport, box, color, def.size / 2, p.def->name);
    } else {
      list.AddArt(viewport, box, def.image, color, p.def->name);
    }
  }
  for (const Instance& i : playing_) {
    if (i.def == nullptr || now >= i.end || now < i.start || i.text_size == 0) continue;
    const Pose pose = PoseAt(*i.def, now - i.start);
    const float size = i.def->text.size;
    const float from_x = i.at.x + i.side, from_y = i.at.y;
    const float x = from_x + (i.at.to_x - from_x) * pose.path + pose.dx;
    float top = from_y + (i.at.to_y - from_y) * pose.path + pose.dy - size * 0.7f;
    top = std::max(top, i.at.ceiling);
    const std::string_view text(i.text.data(), i.text_size);
    list.AddText(viewport, {x - 200, top, 400, size * 1.4f}, text, size, i.def->text.bold,
                 Align::kCenter, pose.color, metrics, i.def->name, i.def->text.outline, pose.scale);
  }
}

std::vector<std::pair<std::string_view, double>> Effects::Playing(double now) const {
  std::vector<const Instance*> live;
  for (const Instance& i : playing_) {
    if (i.def != nullptr && now < i.end) live.push_back(&i);
  }
  std::sort(live.begin(), live.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
  std::vector<std::pair<std::string_view, double>> out;
  for (const Instance* i : live) out.emplace_back(i->def->name, i->start);
  return out;
}

void Effects::Clear() {
  playing_ = {};
  particles_ = {};
  for (Crowding& c : crowds_) c = {};
}

}  // namespace outpost::engine::effects
