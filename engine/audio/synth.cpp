#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace outpost::engine::audio {

namespace {

constexpr std::array<std::string_view, kSoundCount> kNames = {"tap",   "purchase", "no",
                                                              "offer", "reward",   "event-end"};

// Short and soft: a game that is tapped all day must not tire the ear.
const std::array<std::vector<Note>, kSoundCount>& Definitions() {
  static const std::array<std::vector<Note>, kSoundCount> table = {{
      // tap: a quick high blip that falls a little
      {{Wave::kSine, 1100, 820, 0, 0.06f, 0.45f}},
      // purchase: two rising notes, a till's "ka-ching"
      {{Wave::kTriangle, 660, 660, 0, 0.07f, 0.5f},
       {Wave::kTriangle, 990, 990, 0.06f, 0.14f, 0.5f}},
      // a soft "no": a low dull drop
      {{Wave::kTriangle, 220, 150, 0, 0.14f, 0.5f}},
      // an offer arrives: a bright two-note chime
      {{Wave::kSine, 784, 784, 0, 0.12f, 0.4f}, {Wave::kSine, 1175, 1175, 0.09f, 0.2f, 0.4f}},
      // a reward: a rising arpeggio
      {{Wave::kTriangle, 523, 523, 0, 0.08f, 0.45f},
       {Wave::kTriangle, 659, 659, 0.07f, 0.08f, 0.45f},
       {Wave::kTriangle, 784, 784, 0.14f, 0.08f, 0.45f},
       {Wave::kTriangle, 1047, 1047, 0.21f, 0.22f, 0.45f}},
      // an event ends: a low horn falling to rest
      {{Wave::kSquare, 392, 392, 0, 0.16f, 0.18f}, {Wave::kSquare, 294, 262, 0.14f, 0.32f, 0.18f}},
  }};
  return table;
}

float Oscillator(Wave wave, double phase) {
  const double cycle = phase - std::floor(phase);
  switch (wave) {
    case Wave::kSine:
      return static_cast<float>(std::sin(cycle * 2 * 3.14159265358979323846));
    case Wave::kTriangle:
      return static_cast<float>(cycle < 0.5 ? 4 * cycle - 1 : 3 - 4 * cycle);
    case Wave::kSquare:
      return cycle < 0.5 ? 1.0f : -1.0f;
  }
  return 0;
}

}  // namespace

std::string_view SoundName(Sound sound) {
  return kNames[static_cast<std::size_t>(sound)];
}

std::optional<Sound> SoundNamed(std::string_view name) {
  for (std::size_t i = 0; i < kSoundCount; ++i) {
    if (kNames[i] == name) return static_cast<Sound>(i);
  }
  return std::nullopt;
}

Pcm SoundBank::Render(const std::vector<Note>& notes, int rate) {
  float end = 0;
  for (const Note& note : notes) end = std::max(end, note.start + note.length);
  Pcm pcm;
  pcm.samples.assign(static_cast<std::size_t>(std::ceil(end * static_cast<float>(rate))), 0.0f);
  const double dt = 1.0 / rate;
  for (const Note& note : notes) {
    const auto first = static_cast<std::size_t>(note.start * static_cast<float>(rate));
    const auto count = static_cast<std::size_t>(note.length * static_cast<float>(rate));
    const double attack = std::min(0.005, static_cast<double>(note.length) / 4);
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < pcm.samples.size(); ++i) {
      const double t = static_cast<double>(i) * dt;
      const double along = t / note.length;
      // A linear attack so the start does not click, then a curved fall to silence at the end.
      const double envelope = t < attack ? t / attack : (1 - along) * (1 - along);
      phase += (note.from + (note.to - note.from) * along) * dt;
      pcm.samples[first + i] +=
          static_cast<float>(envelope * note.gain) * Oscillator(note.wave, phase);
    }
  }
  for (float& s : pcm.samples) s = std::clamp(s, -1.0f, 1.0f);
  return pcm;
}

SoundBank::SoundBank(int rate) : rate_(rate) {
  for (std::size_t i = 0; i < kSoundCount; ++i) pcm_[i] = Render(Definitions()[i], rate);
}

}  // namespace outpost::engine::audio
