#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/store/sqlite_store.h"
#include "engine/store/staged_store.h"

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

}  // namespace
}  // namespace outpost::engine
