// The synthesised sounds, their mixer and the service between the game and the speakers.
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace outpost::engine::audio {
namespace {

// Walks the bank by index, so a sound added to the enumeration is checked without touching this
// test. The name lookup must lead back to the same sound.
TEST(SynthTest, EverySoundIsShortAudibleInRangeAndEndsInSilence) {
  const SoundBank bank;
  for (std::size_t i = 0; i < kSoundCount; ++i) {
    const auto sound = static_cast<Sound>(i);
    const std::vector<float>& s = bank.Get(sound).samples;
    SCOPED_TRACE(std::string(SoundName(sound)));
    ASSERT_FALSE(s.empty());
    // One second holds rate() samples, so comparing the two counts limits the duration.
    EXPECT_LT(s.size(), static_cast<std::size_t>(bank.rate()));  // under a second
    float peak = 0;
    for (float v : s) {
      ASSERT_TRUE(std::isfinite(v));
      peak = std::max(peak, std::abs(v));
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
    // No click at either end.
    EXPECT_LT(std::abs(s.front()), 0.05f);
    EXPECT_LT(std::abs(s.back()), 0.05f);
    EXPECT_EQ(SoundNamed(SoundName(sound)), sound);
  }
  EXPECT_EQ(SoundNamed("boom"), std::nullopt);
}

TEST(MixerTest, MixesVoicesToTheirEndAndTakesTheOldestWhenFull) {
  const SoundBank bank;
  Mixer mixer(bank);
  // Ten samples longer than the reward sound, which leaves room for the tap to finish within one
  // Mix and for silence after it.
  std::vector<float> out(bank.Get(Sound::kReward).samples.size() + 10);
  mixer.Start(Sound::kTap, 1.0f);
  mixer.Start(Sound::kTap, 0.5f);
  mixer.Mix(out.data(), 100);
  const std::vector<float>& tap = bank.Get(Sound::kTap).samples;
  // Both taps started together, so at any sample they add up to 1.0 + 0.5 times the source,
  // clamped to the output range.
  EXPECT_FLOAT_EQ(out[50], std::clamp(tap[50] * 1.5f, -1.0f, 1.0f));
  mixer.Mix(out.data(), out.size());
  EXPECT_FALSE(mixer.Playing());
  EXPECT_EQ(out.back(), 0.0f);
  // More sounds than voices: none is refused, the mix stays in range.
  for (std::size_t i = 0; i < Mixer::kVoices * 3; ++i) mixer.Start(Sound::kEventEnd, 1.0f);
  mixer.Mix(out.data(), out.size());
  for (float v : out) ASSERT_LE(std::abs(v), 1.0f);
  mixer.StopAll();
  EXPECT_FALSE(mixer.Playing());
}

// Play always adds to the history, whatever the speakers do. Of the first five sounds only the
// purchase reaches the sink: the others meet no sink, mute, silence or a volume of zero.
TEST(AudioServiceTest, RecordsWhatWasAskedAndPlaysOnlyWhenHeard) {
  AudioService audio;
  RecordingSink sink;
  audio.Play(Sound::kTap, 1.0);  // no sink: only recorded
  audio.SetSink(&sink);
  audio.SetVolume(0.25f);
  audio.Play(Sound::kPurchase, 2.0);
  EXPECT_EQ(sink.played(), 1u);
  EXPECT_EQ(sink.last(), Sound::kPurchase);
  EXPECT_FLOAT_EQ(sink.last_gain(), 0.25f);

  audio.SetMuted(true);
  EXPECT_TRUE(sink.silent());
  audio.Play(Sound::kNo, 3.0);
  // Mute and silence are separate switches, so clearing one before setting the other tests each
  // alone.
  audio.SetMuted(false);
  audio.SetSilenced(true);  // paused, hidden, behind an ad
  EXPECT_TRUE(sink.silent());
  audio.Play(Sound::kOffer, 4.0);
  audio.SetSilenced(false);
  EXPECT_FALSE(sink.silent());
  audio.SetVolume(0);
  audio.Play(Sound::kReward, 5.0);
  EXPECT_EQ(sink.played(), 1u);
  // A NaN volume becomes 0, and values above 1 are cut to 1.
  audio.SetVolume(std::nanf(""));
  EXPECT_EQ(audio.volume(), 0.0f);
  audio.SetVolume(7);
  EXPECT_EQ(audio.volume(), 1.0f);

  ASSERT_EQ(audio.history_size(), 5u);
  EXPECT_EQ(audio.history(0).sound, Sound::kTap);
  EXPECT_EQ(audio.history(4).sound, Sound::kReward);
  EXPECT_EQ(audio.history(4).time, 5.0);
  // Bounded: the newest kHistory, oldest first.
  for (int i = 0; i < 40; ++i) audio.Play(Sound::kTap, 10.0 + i);
  ASSERT_EQ(audio.history_size(), AudioService::kHistory);
  // The forty taps are stamped 10 to 49, so the oldest one kept is stamped 50 - kHistory.
  EXPECT_EQ(audio.history(0).time, 10.0 + 40 - AudioService::kHistory);
  EXPECT_EQ(audio.history(AudioService::kHistory - 1).time, 49.0);
}

}  // namespace
}  // namespace outpost::engine::audio
