// The save as a SQLite file: one table of key, type and value; each Save one transaction.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/store/staged_store.h"

struct sqlite3;

namespace outpost::engine {

class SqliteStore final : public StagedStore {
 public:
  /// Opens or creates the store at `path` (creating its folder). A file that cannot be read as a
  /// store is moved aside under a new name (never overwritten), a fresh store is started and
  /// `report` is told once. Returns null with `error` set only when no store can be made at all
  /// (the folder cannot be created or written).
  static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& path, StoreReport report,
                                           std::string* error);
  ~SqliteStore() override;

  const std::filesystem::path& path() const { return path_; }
  /// Test seam: makes every later write fail inside SQLite, as a read-only medium would (tests
  /// run as root, to whom a read-only folder is writable).
  void SimulateWriteFailure(bool fail);

 protected:
  std::optional<std::string> Commit(const StagedChanges& changes) override;

 private:
  SqliteStore(std::filesystem::path path, sqlite3* db, StoreReport report);

  std::filesystem::path path_;
  sqlite3* db_;
};

}  // namespace outpost::engine
