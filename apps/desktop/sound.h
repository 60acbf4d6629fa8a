// The desktop's speakers: the game's sounds mixed on SDL's audio thread. Without an audio
// device the game plays on silently.
#pragma once

#include <SDL.h>

#include <memory>

#include "engine/audio/audio.h"

namespace outpost::desktop {

class SdlSound final : public engine::audio::AudioSink {
 public:
  /// Null when there is no device to play on.
  static std::unique_ptr<SdlSound> Open(const engine::audio::SoundBank& bank);
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  void Play(engine::audio::Sound sound, float gain) override;
  void SetSilent(bool silent) override;
  void Rest() override;

 private:
  explicit SdlSound(const engine::audio::SoundBank& bank) : mixer_(bank) {}
  static void Fill(void* self, Uint8* stream, int bytes);

  engine::audio::Mixer mixer_;
  SDL_AudioDeviceID device_ = 0;
  bool silent_ = false;
  // The device runs only while a sound may still play, so a game at rest wakes no audio
  // thread.
  bool running_ = false;
  Uint64 until_ms_ = 0;
};

}  // namespace outpost::desktop
