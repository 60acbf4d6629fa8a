/*
 * The tests drive a key-value store whose writes are staged: readable at once, but part of the
 * committed content only after a successful Save. The MemoryStore tests rebuild a store from the
 * committed content to see what a restart would keep. The StagedStore tests put a recording
 * backend underneath, so they can check which changes each Save hands to Commit and make a commit
 * fail. The RequiredKeys tests give the store a table of allowed keys and types and compare its
 * strict and lenient answers to a bad write.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/programming_error.h"
#include "engine/store/staged_store.h"
#include "tests/support/values.h"

namespace outpost::engine {
namespace {

using testing::Float;
using testing::Int;

class MemoryStoreTest : public ::testing::Test {
 protected:
  /// What the game would read after being killed and started again.
  MemoryStore Restart() const { return MemoryStore(store.committed()); }

  MemoryStore store;
};

TEST_F(MemoryStoreTest, SetsAreLiveAtOnceButCommittedOnlyBySave) {
  store.SetInt("EVENT", 3);
  store.SetFloat("CASH", 12.5f);
  EXPECT_TRUE(store.HasKey("EVENT"));
  EXPECT_EQ(store.GetInt("EVENT"), 3);
  EXPECT_EQ(store.GetFloat("CASH"), 12.5f);
  EXPECT_FALSE(store.HasKey("RP"));
  EXPECT_TRUE(store.committed().empty());

  store.Save();
  EXPECT_EQ(store.committed(), (StoreContent{{"CASH", Float(12.5f)}, {"EVENT", Int(3)}}));
  EXPECT_TRUE(store.staged().empty());
  EXPECT_EQ(store.GetInt("EVENT"), 3);
}

TEST_F(MemoryStoreTest, RestartLosesOnlyWhatWasNotSaved) {
  store.SetFloat("CASH", 1.0f);
  store.SetInt("EVENT", 2);
  store.Save();
  store.SetFloat("CASH", 99.0f);
  store.SetInt("TIMER_MIN", 4);

  MemoryStore restarted = Restart();
  EXPECT_EQ(restarted.GetFloat("CASH"), 1.0f);
  EXPECT_EQ(restarted.GetInt("EVENT"), 2);
  EXPECT_FALSE(restarted.HasKey("TIMER_MIN"));
  // The running store still reads its own staged 99, while the restarted one was built from the
  // committed 1.
  EXPECT_EQ(store.GetFloat("CASH"), 99.0f);
}

TEST_F(MemoryStoreTest, DeleteAllIsStagedLikeAnyOtherChange) {
  store.SetFloat("CASH", 5.0f);
  store.SetInt("EVENT", 1);
  store.Save();
  // A copy, so the later comparisons show that the staged wipe left the committed content alone.
  const StoreContent before = store.committed();

  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("CASH"));
  EXPECT_FALSE(store.HasKey("EVENT"));
  EXPECT_EQ(store.GetFloat("CASH"), 0.0f);
  EXPECT_EQ(store.committed(), before);
  EXPECT_EQ(Restart().committed(), before);

  // A key set after the wipe is back; the others stay hidden.
  store.SetInt("EVENT", 7);
  EXPECT_EQ(store.GetInt("EVENT"), 7);
  EXPECT_FALSE(store.HasKey("CASH"));

  // The wipe has to take effect before the staged sets: the old CASH 5 and EVENT 1 go, then EVENT
  // 7 is put in. The other way round the commit would end up empty.
  store.Save();
  EXPECT_EQ(store.committed(), (StoreContent{{"EVENT", Int(7)}}));
  EXPECT_FALSE(Restart().HasKey("CASH"));
}

// A wipe with no key set after it still counts as a change, so the second Save must not be skipped
// as having nothing to do.
TEST_F(MemoryStoreTest, DeleteAllAloneEmptiesTheSave) {
  store.SetInt("EVENT", 1);
  store.Save();
  store.DeleteAll();
  store.Save();
  EXPECT_TRUE(store.committed().empty());
  EXPECT_TRUE(store.staged().empty());
}

TEST_F(MemoryStoreTest, AKeyOfTheOtherTypeReadsAsZero) {
  store.SetInt("EVENT", 7);
  store.SetFloat("CASH", 2.5f);
  for (const char* when : {"staged", "committed"}) {
    SCOPED_TRACE(when);
    EXPECT_EQ(store.GetFloat("EVENT"), 0.0f);
    EXPECT_EQ(store.GetInt("CASH"), 0);
    EXPECT_EQ(store.GetInt("EVENT"), 7);
    EXPECT_EQ(store.GetFloat("CASH"), 2.5f);
    // Saving at the end of the first pass makes the second pass read the same keys from the
    // committed content instead of the staged changes.
    store.Save();
  }
  // Setting with the other type changes the key's type, whatever was committed.
  store.SetFloat("EVENT", 1.5f);
  // The staged float hides the committed int, so this reads 0 and does not fall back to the 7
  // underneath.
  EXPECT_EQ(store.GetInt("EVENT"), 0);
  EXPECT_EQ(store.GetFloat("EVENT"), 1.5f);
}

/// A backend that records what it is asked to commit, and fails on request.
class RecordingStore final : public StagedStore {
 public:
  std::vector<StagedChanges> commits;
  // Empty means the commit succeeded. A text makes every commit fail until it is reset.
  std::optional<std::string> fail_with;
  bool holds = false;

 protected:
  std::optional<std::string> Commit(const StagedChanges& changes) override {
    // Recorded before the result is returned, so failed attempts are counted in commits too.
    commits.push_back(changes);
    return fail_with;
  }
  bool StillHolds() const override { return holds; }
};

TEST(StagedStoreTest, SaveReachesTheBackendOnlyWithSomethingStaged) {
  RecordingStore store;
  store.Save();
  EXPECT_TRUE(store.commits.empty());

  store.SetInt("EVENT", 1);
  store.Save();
  // Nothing was set since the last Save, so Commit is not called, even though this backend answers
  // false to StillHolds.
  store.Save();
  ASSERT_EQ(store.commits.size(), 1u);
  EXPECT_EQ(store.commits[0].set, (StoreContent{{"EVENT", Int(1)}}));
  EXPECT_FALSE(store.commits[0].wipe);
}

TEST(StagedStoreTest, AKeySetToWhatItHoldsIsNotWrittenAgain) {
  for (const bool holds : {true, false}) {
    SCOPED_TRACE(holds ? "the backend still holds its content" : "the backend cannot tell");
    RecordingStore store;
    store.holds = holds;
    store.SetFloat("CASH", 0.0f);
    store.SetFloat("RP_SEC", 2.0f);
    store.SetInt("TIMER_MIN", 3);
    store.Save();

    store.SetFloat("CASH", -0.0f);  // the same number, another value to keep
    store.SetFloat("RP_SEC", 2.0f);
    store.SetInt("TIMER_MIN", 3);
    store.Save();
    // Only an unchanged value is set here. If the backend holds its content the commits stay at
    // two; otherwise a third, empty one follows.
    store.SetFloat("RP_SEC", 2.0f);
    store.Save();

    // A backend that cannot vouch for its content is still asked, with nothing to write.
    ASSERT_EQ(store.commits.size(), holds ? 2u : 3u);
    EXPECT_EQ(store.commits[1].set, (StoreContent{{"CASH", Float(-0.0f)}}));
    if (!holds) {
      EXPECT_TRUE(store.commits[2].empty());
    }
    // The sign bit is checked because -0.0 and 0.0 compare equal, so == could not tell whether the
    // new value was kept.
    EXPECT_TRUE(std::signbit(store.committed().at("CASH").f));
    EXPECT_TRUE(store.staged().empty());

    // After a wipe everything set is written, unchanged or not.
    store.DeleteAll();
    // Equal to the committed 2.0, yet it must be written, since the wipe in the same commit
    // removes the old entry.
    store.SetFloat("RP_SEC", 2.0f);
    store.Save();
    EXPECT_EQ(store.commits.back().set, (StoreContent{{"RP_SEC", Float(2.0f)}}));
    EXPECT_TRUE(store.commits.back().wipe);
  }
}

TEST(StagedStoreTest, ARetryCarriesEverythingStagedSinceTheLastSuccess) {
  RecordingStore store;
  store.SetInt("EVENT", 1);
  store.SetFloat("CASH", 4.0f);
  store.Save();

  store.fail_with = "disk full";
  store.DeleteAll();
  store.Save();
  store.SetFloat("RP", 8.0f);
  store.Save();
  // Both failed Saves leave the committed content as the first Save made it.
  EXPECT_EQ(store.committed(), (StoreContent{{"CASH", Float(4.0f)}, {"EVENT", Int(1)}}));

  store.fail_with.reset();
  store.Save();
  ASSERT_EQ(store.commits.size(), 4u);
  // The wipe was staged before the first failure and RP between the two failures. The fourth
  // commit carries both, so a failed Save must not drop anything staged.
  EXPECT_TRUE(store.commits[3].wipe);
  EXPECT_EQ(store.commits[3].set, (StoreContent{{"RP", Float(8.0f)}}));
  EXPECT_EQ(store.committed(), (StoreContent{{"RP", Float(8.0f)}}));
  EXPECT_TRUE(store.staged().empty());
}

// A store held to a table of keys: every other write is a mistake in the game's code.
constexpr SaveKey kTwoKeys[] = {{"EVENT", SaveType::kInt}, {"CASH", SaveType::kFloat}};

// The check comes before staging, so a write that throws leaves no trace. EVEN is there to show
// that a mere prefix of EVENT does not match.
TEST(RequiredKeysTest, AStrictStoreThrowsOnAnUnknownKeyOrTheWrongTypeAndKeepsNothing) {
  struct Case {
    const char* key;
    bool as_int;
    const char* error;
  };
  const Case cases[] = {
      {"BOGUS", true, "no save key BOGUS"},
      {"CASH", true, "save key CASH written as an int, but it is a float"},
      {"EVENT", false, "save key EVENT written as a float, but it is an int"},
      {"EVEN", true, "no save key EVEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    MemoryStore store;
    store.RequireKeys(kTwoKeys, true);
    try {
      if (c.as_int) {
        store.SetInt(c.key, 1);
      } else {
        store.SetFloat(c.key, 1);
      }
      ADD_FAILURE() << "no error";
    } catch (const ProgrammingError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_TRUE(store.staged().empty());
  }
  MemoryStore store;
  store.RequireKeys(kTwoKeys, true);
  store.SetInt("EVENT", 3);
  store.SetFloat("CASH", 2);
  store.Save();
  EXPECT_EQ(store.committed(), (StoreContent{{"CASH", Float(2)}, {"EVENT", Int(3)}}));
}

TEST(RequiredKeysTest, ALenientStoreRefusesTheWriteAndLogsEachMistakeOnce) {
  std::vector<std::string> lines;
  MemoryStore store;
  // The callback holds a reference to lines, which is declared before the store and so outlives
  // it.
  store.RequireKeys(kTwoKeys, false, [&](const std::string& line) { lines.push_back(line); });
  store.SetInt("BOGUS", 1);
  store.SetInt("BOGUS", 2);
  store.SetFloat("EVENT", 1);
  store.SetInt("EVENT", 4);
  store.Save();
  EXPECT_EQ(store.committed(), (StoreContent{{"EVENT", Int(4)}}));
  // Three writes were refused but only two lines logged: the second BOGUS repeats a known mistake.
  // The refused float does not block the correct int write to EVENT after it.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"no save key BOGUS",
                                      "save key EVENT written as a float, but it is an int"}));

  // Releasing the keys lifts the check, so BOGUS can be written and no further line is logged.
  store.ReleaseKeys();
  store.SetInt("BOGUS", 5);
  EXPECT_EQ(store.GetInt("BOGUS"), 5);
  EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
}  // namespace outpost::engine
