#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

namespace outpost::engine::audio {

void Mixer::Start(Sound sound, float gain) {
  const Pcm& pcm = bank_->Get(sound);
  Voice* pick = &voices_[0];
  std::size_t least_left = static_cast<std::size_t>(-1);
  for (Voice& voice : voices_) {
    if (voice.pcm == nullptr) {
      pick = &voice;
      break;
    }
    const std::size_t left = voice.pcm->samples.size() - voice.at;
    if (left < least_left) {
      least_left = left;
      pick = &voice;
    }
  }
  *pick = {&pcm, 0, gain};
}

void Mixer::StopAll() {
  voices_.fill({});
}

bool Mixer::Playing() const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [](const Voice& voice) { return voice.pcm != nullptr; });
}

void Mixer::Mix(float* out, std::size_t count) {
  std::fill(out, out + count, 0.0f);
  for (Voice& voice : voices_) {
    if (voice.pcm == nullptr) continue;
    const std::size_t n = std::min(count, voice.pcm->samples.size() - voice.at);
    const float* in = voice.pcm->samples.data() + voice.at;
    for (std::size_t i = 0; i < n; ++i) out[i] += in[i] * voice.gain;
    voice.at += n;
    if (voice.at >= voice.pcm->samples.size()) voice = {};
  }
  for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void RecordingSink::Play(Sound sound, float gain) {
  if (silent_) return;
  ++played_;
  last_ = sound;
  last_gain_ = gain;
}

const SoundBank& AudioService::bank() const {
  if (bank_ == nullptr) bank_ = std::make_unique<SoundBank>();
  return *bank_;
}

void AudioService::SetSink(AudioSink* sink) {
  sink_ = sink;
  UpdateSink();
}

void AudioService::SetVolume(float volume) {
  // NaN from a broken settings file counts as silence, not as a loud surprise.
  volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioService::SetMuted(bool muted) {
  muted_ = muted;
  UpdateSink();
}

void AudioService::SetSilenced(bool silenced) {
  silenced_ = silenced;
  UpdateSink();
}

void AudioService::UpdateSink() {
  if (sink_ != nullptr) sink_->SetSilent(muted_ || silenced_);
}

void AudioService::Play(Sound sound, double time) {
  history_[count_ % kHistory] = {sound, time};
  ++count_;
  if (sink_ == nullptr || muted_ || silenced_ || volume_ <= 0) return;
  sink_->Play(sound, volume_);
}

const AudioService::Asked& AudioService::history(std::size_t i) const {
  const std::size_t first = count_ < kHistory ? 0 : count_ - kHistory;
  return history_[(first + i) % kHistory];
}

}  // namespace outpost::engine::audio
