// The game's sounds, made by our own small synthesiser when the game starts: a few notes, each
// an oscillator with a short attack and a falling tail, written into one PCM buffer per sound.
// No sound files to ship or load.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace outpost::engine::audio {

enum class Wave { kSine, kTriangle, kSquare };

/// One note of a sound: its pitch glides from `from` to `to` hertz over `length` seconds,
/// starting `start` seconds into the sound.
struct Note {
  Wave wave = Wave::kSine;
  float from = 440, to = 440;
  float start = 0, length = 0.1f;
  float gain = 0.5f;
};

/// The sounds the game asks for, by name.
enum class Sound : std::size_t { kTap, kPurchase, kNo, kOffer, kReward, kEventEnd, kCount };
inline constexpr std::size_t kSoundCount = static_cast<std::size_t>(Sound::kCount);

std::string_view SoundName(Sound sound);
std::optional<Sound> SoundNamed(std::string_view name);

/// Mono samples at one rate, from -1 to 1.
struct Pcm {
  std::vector<float> samples;
};

/// Every sound rendered once at `rate` samples a second.
class SoundBank {
 public:
  static constexpr int kDefaultRate = 22050;

  explicit SoundBank(int rate = kDefaultRate);
  int rate() const { return rate_; }
  const Pcm& Get(Sound sound) const { return pcm_[static_cast<std::size_t>(sound)]; }

  /// The notes into one buffer, with a click-free envelope on each.
  static Pcm Render(const std::vector<Note>& notes, int rate);

 private:
  int rate_;
  std::array<Pcm, kSoundCount> pcm_;
};

}  // namespace outpost::engine::audio
