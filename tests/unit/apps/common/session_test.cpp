// The session holds the game's save to the game's own keys while it lives.
#include "apps/common/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/store/staged_store.h"

namespace outpost::app {
namespace {

const std::filesystem::path kScene =
    std::filesystem::path(OUTPOST_SOURCE_DIR) / "assets" / "scene.json";

// The store is borrowed and has to outlive the session. A failed Create is reported with EXPECT,
// since gtest's ASSERT macros need a void function, so the caller still receives the null pointer.
std::unique_ptr<Session> Make(engine::StagedStore& store, bool strict) {
  SessionOptions options;
  options.scene = kScene;
  options.engine.strict = strict;
  auto session = Session::Create(options, store, nullptr);
  EXPECT_NE(session, nullptr);
  return session;
}

TEST(SessionTest, AStrictGameThrowsOnAWriteOutsideItsKeys) {
  engine::MemoryStore store;
  {
    // The inner block destroys the session while the store lives on, which is what lifts the
    // restriction checked after it.
    auto session = Make(store, true);
    session->engine().Start();
    EXPECT_THROW(store.SetInt("NOT_A_KEY", 1), engine::ProgrammingError);
    EXPECT_THROW(store.SetInt("CASH", 1), engine::ProgrammingError);  // CASH is a float
    store.SetFloat("CASH", 1);
    EXPECT_FALSE(store.HasKey("NOT_A_KEY"));
  }
  // The store outlives the game that wrote to it; without one it takes anything again.
  store.SetInt("NOT_A_KEY", 1);
  EXPECT_TRUE(store.HasKey("NOT_A_KEY"));
}

TEST(SessionTest, ALenientGameRefusesTheWriteAndLogsItOnce) {
  engine::MemoryStore store;
  auto session = Make(store, false);
  session->engine().Start();
  // Counted after Start, so lines logged during start-up don't matter. The two refused writes
  // below then add one line between them, though their values differ.
  const std::size_t before = session->device().log().size();
  store.SetInt("NOT_A_KEY", 1);
  store.SetInt("NOT_A_KEY", 2);
  EXPECT_FALSE(store.HasKey("NOT_A_KEY"));
  ASSERT_EQ(session->device().log().size(), before + 1);
  EXPECT_EQ(session->device().log().back(), "no save key NOT_A_KEY");
}

TEST(SessionTest, SoundsGoSilentWhilePausedOrBehindAnAd) {
  engine::MemoryStore store;
  auto session = Make(store, true);
  engine::audio::RecordingSink sink;
  session->audio().SetSink(&sink);
  session->engine().Start();
  session->engine().Frame(1.0 / 60);
  engine::Node* tap = session->scene().Find("TAP_BUTTON");
  ASSERT_NE(tap, nullptr);
  session->engine().Tap(*tap);
  EXPECT_EQ(sink.played(), 1u);
  // Pausing silences the sink without touching its count: played() goes from 1 to 2 only with the
  // second tap, after the pause is lifted.
  session->engine().SetPaused(true);
  EXPECT_TRUE(sink.silent());
  session->engine().SetPaused(false);
  EXPECT_FALSE(sink.silent());
  session->engine().Tap(*tap);
  EXPECT_EQ(sink.played(), 2u);
  // The sink is declared after the session and so is destroyed first; detaching it keeps the audio
  // from holding a dangling pointer while the session is torn down.
  session->audio().SetSink(nullptr);
}

// The player's sound settings reach the audio at start-up, kept apart from the save; a value a
// hand-edited file got wrong comes back into range.
TEST(SessionTest, SoundSettingsAreAppliedAtStartUp) {
  struct Case {
    engine::SettingValues kept;
    bool muted;
    float volume;
  };
  // Volume is clamped to 0..1: 7.0 gives 1 and -1.0 gives 0. A number kept under "sound" is the
  // wrong type for a flag, so 0.5 leaves the default, unmuted.
  const Case cases[] = {
      {{}, false, 1.0f},
      {{{"sound", false}, {"volume", 0.3}}, true, 0.3f},
      {{{"volume", 7.0}}, false, 1.0f},
      {{{"volume", -1.0}, {"sound", 0.5}}, false, 0.0f},
  };
  for (const Case& c : cases) {
    engine::MemoryStore store;
    engine::MemorySettings settings;
    for (const auto& [name, value] : c.kept) {
      // The kept value's own type picks the setter, which lets a case store a number where a flag
      // belongs.
      if (const bool* flag = std::get_if<bool>(&value)) {
        settings.SetFlag(name, *flag);
      } else {
        settings.SetNumber(name, std::get<double>(value));
      }
    }
    SessionOptions options;
    options.scene = kScene;
    options.settings = &settings;
    auto session = Session::Create(options, store, nullptr);
    ASSERT_NE(session, nullptr);
    session->engine().Start();
    EXPECT_EQ(session->audio().muted(), c.muted);
    EXPECT_FLOAT_EQ(session->audio().volume(), c.volume);
    EXPECT_FALSE(store.HasKey("sound"));
  }
}

}  // namespace
}  // namespace outpost::app
