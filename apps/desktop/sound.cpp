#include "apps/desktop/sound.h"

namespace outpost::desktop {

std::unique_ptr<SdlSound> SdlSound::Open(const engine::audio::SoundBank& bank) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  std::unique_ptr<SdlSound> sound(new SdlSound(bank));
  SDL_AudioSpec want{};
  want.freq = bank.rate();
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  // About 23 ms at the bank's rate: a tap is heard with the finger.
  want.samples = 512;
  want.callback = &SdlSound::Fill;
  want.userdata = sound.get();
  SDL_AudioSpec got{};
  sound->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (sound->device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return sound;
}

SdlSound::~SdlSound() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSound::Fill(void* self, Uint8* stream, int bytes) {
  auto* sound = static_cast<SdlSound*>(self);
  sound->mixer_.Mix(reinterpret_cast<float*>(stream),
                    static_cast<std::size_t>(bytes) / sizeof(float));
}

void SdlSound::Play(engine::audio::Sound sound, float gain) {
  if (silent_) return;
  SDL_LockAudioDevice(device_);
  mixer_.Start(sound, gain);
  SDL_UnlockAudioDevice(device_);
  const auto& pcm = mixer_.bank().Get(sound);
  // The sound's length, and the device's buffer to drain after it.
  const Uint64 end = SDL_GetTicks64() +
                     pcm.samples.size() * 1000 / static_cast<Uint64>(mixer_.bank().rate()) + 200;
  if (end > until_ms_) until_ms_ = end;
  if (!running_) {
    running_ = true;
    SDL_PauseAudioDevice(device_, 0);
  }
}

void SdlSound::Rest() {
  if (!running_ || SDL_GetTicks64() < until_ms_) return;
  running_ = false;
  SDL_PauseAudioDevice(device_, 1);
}

void SdlSound::SetSilent(bool silent) {
  silent_ = silent;
  if (!silent) return;
  SDL_LockAudioDevice(device_);
  mixer_.StopAll();
  SDL_UnlockAudioDevice(device_);
  running_ = false;
  SDL_PauseAudioDevice(device_, 1);
}

}  // namespace outpost::desktop
