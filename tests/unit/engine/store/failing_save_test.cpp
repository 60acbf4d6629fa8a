// A save that cannot be written, the same story for every store: the game keeps going on what it
// has, the player is told once per outage, naming where the save lives, and every save retries
// all that was staged since the last one that worked, until one works.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/store/item_store.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/staged_store.h"
#include "tests/support/fake_medium.h"
#include "tests/support/temp_folder.h"
#include "tests/support/values.h"

namespace outpost::engine {
namespace {

using testing::Float;
using testing::Int;

// Each store with a way to make its writes fail, and what a new start would read from it.
class InMemory {
 public:
  explicit InMemory(StoreReport report) : store_({}, std::move(report)) {}
  StagedStore& store() { return store_; }
  void FailWrites(bool fail) { store_.set_fail_writes(fail); }
  StoreContent Kept() { return MemoryStore(store_.committed()).committed(); }
  std::string Place() { return "memory store"; }

 private:
  MemoryStore store_;
};

class InOneItem {
 public:
  explicit InOneItem(StoreReport report) : store_(medium_, "outpost.save", std::move(report)) {}
  StagedStore& store() { return store_; }
  void FailWrites(bool fail) { medium_.full = fail; }
  StoreContent Kept() { return ItemStore(medium_, "outpost.save", {}).committed(); }
  std::string Place() { return "outpost.save"; }

 private:
  testing::FakeMedium medium_;
  ItemStore store_;
};

class InSqliteFile {
 public:
  explicit InSqliteFile(StoreReport report)
      : store_(SqliteStore::Open(Path(), std::move(report))) {}
  StagedStore& store() { return *store_; }
  void FailWrites(bool fail) { store_->SimulateWriteFailure(fail); }
  // A second copy of the game reads the file (and leaves it alone, the save being in use).
  StoreContent Kept() { return SqliteStore::Open(Path(), {})->committed(); }
  std::string Place() { return Path().string(); }

 private:
  std::filesystem::path Path() const { return folder_ / "save.db"; }

  testing::TempFolder folder_{"outpost-failing-save"};
  std::unique_ptr<SqliteStore> store_;
};

template <class Backend>
class FailingSaveTest : public ::testing::Test {
 protected:
  std::vector<std::string> reports_;
  Backend backend_{[this](const std::string& message) { reports_.push_back(message); }};
};

using Stores = ::testing::Types<InMemory, InOneItem, InSqliteFile>;
TYPED_TEST_SUITE(FailingSaveTest, Stores);

TYPED_TEST(FailingSaveTest, TheGameGoesOnIsToldOnceAndTheRetryCarriesEverything) {
  auto& backend = this->backend_;
  auto& reports = this->reports_;
  StagedStore& store = backend.store();
  store.SetFloat("CASH", 1.0f);
  store.Save();
  ASSERT_TRUE(reports.empty()) << reports[0];

  backend.FailWrites(true);
  store.SetFloat("CASH", 2.0f);
  store.DeleteAll();
  store.SetInt("EVENT", 3);
  store.Save();
  store.SetFloat("RP", 4.0f);
  store.Save();
  store.Save();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(backend.Place()), std::string::npos) << reports[0];
  EXPECT_TRUE(store.failing());
  // The game reads what it set, the wipe included; the save is still the last good one.
  EXPECT_FALSE(store.HasKey("CASH"));
  EXPECT_EQ(store.GetInt("EVENT"), 3);
  EXPECT_EQ(store.GetFloat("RP"), 4.0f);
  EXPECT_EQ(backend.Kept(), (StoreContent{{"CASH", Float(1.0f)}}));

  backend.FailWrites(false);
  store.Save();
  EXPECT_FALSE(store.failing());
  EXPECT_EQ(reports.size(), 1u);
  const StoreContent retried = {{"EVENT", Int(3)}, {"RP", Float(4.0f)}};
  EXPECT_EQ(store.committed(), retried);
  EXPECT_EQ(backend.Kept(), retried);

  // A new outage is told again, once.
  backend.FailWrites(true);
  store.SetInt("EVENT", 5);
  store.Save();
  store.Save();
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(backend.Kept(), retried);
}

}  // namespace
}  // namespace outpost::engine
