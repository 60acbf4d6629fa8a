#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "apps/common/session.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/staged_store.h"
#include "game/save/keys.h"

namespace outpost::engine {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string folder = (fs::temp_directory_path() / "outpost-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) != nullptr) path_ = folder;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The keys the game writes on its periodic save, each with a new value every tick.
void SaveTicks(benchmark::State& state, StagedStore& store) {
  float tick = 0;
  std::int32_t minutes = 0;
  for (auto _ : state) {
    tick += 1.0f;
    store.SetFloat("CASH", tick * 1.5f);
    store.SetFloat("RP", tick * 0.25f);
    store.SetFloat("CASH_CLICK", tick + 1.0f);
    store.SetFloat("CASH_SEC", tick * 3.0f);
    store.SetFloat("RP_SEC", tick * 0.5f);
    store.SetFloat("TIMER_EVENT", 300.0f - tick);
    store.SetInt("TIMER_MIN", ++minutes);
    store.SetFloat("TIMER_SEC", tick / 7.0f);
    store.Save();
  }
  if (store.failing()) state.SkipWithError("a save failed");
}

void OneSaveTickSqlite(benchmark::State& state) {
  TempFolder folder;
  auto store = SqliteStore::Open(folder.path() / "outpost.db", {});
  SaveTicks(state, *store);
}
BENCHMARK(OneSaveTickSqlite)->Name("one save tick/sqlite");

void OneSaveTickMemory(benchmark::State& state) {
  MemoryStore store;
  SaveTicks(state, store);
}
BENCHMARK(OneSaveTickMemory)->Name("one save tick/memory");

/// A save holding every one of the game's keys, as after a long game.
fs::path FullSave(const TempFolder& folder) {
  const fs::path path = folder.path() / "full.db";
  auto store = SqliteStore::Open(path, {});
  for (const SaveKey& key : save::AllKeys()) {
    if (key.type == SaveType::kInt) {
      store->SetInt(key.name, 1);
    } else {
      store->SetFloat(key.name, 1234.5f);
    }
  }
  store->Save();
  return path;
}

// What a start costs: opening the save, the full check of the file, and reading every key.
void OpenFullSave(benchmark::State& state) {
  TempFolder folder;
  const fs::path path = FullSave(folder);
  for (auto _ : state) {
    auto store = SqliteStore::Open(path, {}, app::SavedRowCheck());
    benchmark::DoNotOptimize(store->committed().size());
  }
}
BENCHMARK(OpenFullSave)->Name("open a save of every key")->Unit(benchmark::kMicrosecond);

// The check alone, and the cheaper one it replaced, on the same file.
void OpenCheck(benchmark::State& state, const char* pragma) {
  TempFolder folder;
  const fs::path path = FullSave(folder);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  for (auto _ : state) {
    sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}
BENCHMARK_CAPTURE(OpenCheck, integrity, "PRAGMA integrity_check")
    ->Name("open check/integrity_check")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenCheck, quick, "PRAGMA quick_check")
    ->Name("open check/quick_check")
    ->Unit(benchmark::kMicrosecond);

// One save tick's transaction straight on SQLite with each sync setting, to weigh the choice:
// FULL syncs the log at every commit, NORMAL only at checkpoints.
void SaveTickSync(benchmark::State& state, const char* synchronous) {
  TempFolder folder;
  const fs::path path = FullSave(folder);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, synchronous, nullptr, nullptr, nullptr);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO kv(key, type, value) VALUES(?1, 'float', ?2)"
                     " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                     -1, &upsert, nullptr);
  static constexpr const char* kTickKeys[] = {"CASH",   "RP",          "CASH_CLICK", "CASH_SEC",
                                              "RP_SEC", "TIMER_EVENT", "TIMER_SEC"};
  double tick = 0;
  for (auto _ : state) {
    tick += 1;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const char* key : kTickKeys) {
      sqlite3_reset(upsert);
      sqlite3_bind_text(upsert, 1, key, -1, SQLITE_STATIC);
      sqlite3_bind_double(upsert, 2, tick);
      sqlite3_step(upsert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK_CAPTURE(SaveTickSync, full, "PRAGMA synchronous=FULL")
    ->Name("one save tick/synchronous=FULL")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SaveTickSync, normal, "PRAGMA synchronous=NORMAL")
    ->Name("one save tick/synchronous=NORMAL")
    ->Unit(benchmark::kMicrosecond);

// A save while another program holds the file's write lock: it fails at once and is tried again
// at the next save, instead of waiting inside the frame.
void SaveAgainstALock(benchmark::State& state) {
  TempFolder folder;
  const fs::path path = FullSave(folder);
  auto store = SqliteStore::Open(path, {});
  sqlite3* other = nullptr;
  sqlite3_open(path.c_str(), &other);
  sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  float cash = 0;
  for (auto _ : state) {
    store->SetFloat("CASH", cash += 1);
    store->Save();
  }
  if (!store->failing()) state.SkipWithError("the save went through the lock");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}
BENCHMARK(SaveAgainstALock)->Name("one save against a lock")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace outpost::engine
