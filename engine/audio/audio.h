// The game's sound: what asks for a sound goes through the AudioService, which keeps a short
// record of what was asked for (the runner's dump shows it) and passes it to the platform's
// sink unless the sound is muted or the game is paused, minimised, hidden or behind an ad.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "engine/audio/synth.h"

namespace outpost::engine::audio {

/// Where a front-end's sounds go: the desktop's audio device, the browser's Web Audio. The
/// bank stays alive as long as the sink uses it.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void Play(Sound sound, float gain) = 0;
  /// Silent: stop what plays and play nothing until it is lifted.
  virtual void SetSilent(bool silent) = 0;
  /// Once a frame: a sink may let its device sleep when nothing plays.
  virtual void Rest() {}
};

/// Mixes sounds from a bank into a stream, a few voices at once; no allocation while mixing.
/// The front-end's audio thread calls Mix; Start and Stop come from the game's thread under the
/// front-end's own lock.
class Mixer {
 public:
  static constexpr std::size_t kVoices = 8;

  explicit Mixer(const SoundBank& bank) : bank_(&bank) {}
  /// A new sound takes a free voice, else the one nearest its end.
  void Start(Sound sound, float gain);
  void StopAll();
  /// Writes `count` samples (mono) over `out`.
  void Mix(float* out, std::size_t count);
  bool Playing() const;
  const SoundBank& bank() const { return *bank_; }

 private:
  struct Voice {
    const Pcm* pcm = nullptr;
    std::size_t at = 0;
    float gain = 0;
  };
  const SoundBank* bank_;
  std::array<Voice, kVoices> voices_{};
};

/// What the runner's sink keeps: the sounds that reached it.
class RecordingSink final : public AudioSink {
 public:
  void Play(Sound sound, float gain) override;
  void SetSilent(bool silent) override { silent_ = silent; }
  std::size_t played() const { return played_; }
  Sound last() const { return last_; }
  float last_gain() const { return last_gain_; }
  bool silent() const { return silent_; }

 private:
  std::size_t played_ = 0;
  Sound last_ = Sound::kTap;
  float last_gain_ = 0;
  bool silent_ = false;
};

class AudioService {
 public:
  static constexpr std::size_t kHistory = 16;
  struct Asked {
    Sound sound = Sound::kTap;
    double time = 0;
  };

  /// Rendered when first asked for, which only a front-end that plays the samples itself does:
  /// the others, and the game's start, do without the synthesis.
  const SoundBank& bank() const;
  /// Null: nothing is heard (the headless runner), the record is still kept.
  void SetSink(AudioSink* sink);

  /// The player's settings.
  void SetVolume(float volume);
  void SetMuted(bool muted);
  float volume() const { return volume_; }
  bool muted() const { return muted_; }
  /// Paused, minimised, hidden or behind an ad.
  void SetSilenced(bool silenced);
  bool silenced() const { return silenced_; }

  void Play(Sound sound, double time);
  /// Once a frame.
  void Rest() {
    if (sink_ != nullptr) sink_->Rest();
  }

  /// The sounds asked for so far, oldest first, at most kHistory.
  std::size_t history_size() const { return count_ < kHistory ? count_ : kHistory; }
  const Asked& history(std::size_t i) const;

 private:
  void UpdateSink();

  mutable std::unique_ptr<SoundBank> bank_;
  AudioSink* sink_ = nullptr;
  float volume_ = 1;
  bool muted_ = false;
  bool silenced_ = false;
  std::array<Asked, kHistory> history_{};
  std::size_t count_ = 0;
};

}  // namespace outpost::engine::audio
