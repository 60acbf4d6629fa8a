// The save as a SQLite file: one table of key, type and value; each Save one transaction.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/store/staged_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace outpost::engine {

class SqliteStore final : public StagedStore {
 public:
  /// Opens or creates the store at `path` (creating its folder) and reads it whole. There is
  /// always a store; `report` is told once of each of these:
  /// - a file that cannot be read as a save is kept aside as it was found, with its companions,
  ///   under a new name (never overwriting one), and a fresh save starts;
  /// - rows `check` refuses are treated as missing: the file as it was is kept aside and the
  ///   rows are dropped from it;
  /// - a save another copy of the game holds is read but never written: this copy plays without
  ///   saving;
  /// - a save that cannot be opened or written now (a folder at its path, a full disk, a lock)
  ///   is tried again at every save and gets the whole state once that works.
  static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& path, StoreReport report,
                                           RowCheck check = {});
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// False when another copy of the game holds the save: this copy plays without saving.
  bool writer() const { return writer_; }
  /// Test seam: makes every later write fail inside SQLite, as a read-only medium would (tests
  /// run as root, to whom a read-only folder is writable).
  void SimulateWriteFailure(bool fail);

 protected:
  std::optional<std::string> Commit(const StagedChanges& changes) override;
  /// While the file it wrote is still the one at the path: a save that changes nothing then
  /// costs a look at the path, not a durable write.
  bool StillHolds() const override;

 private:
  enum class Lock { kHeld, kInUse, kFailed };
  struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
  };
  static FileId FileIdOf(const std::filesystem::path& path);

  SqliteStore(std::filesystem::path path, StoreReport report, RowCheck check);
  void Start();
  Lock TakeLock(std::string* why);
  /// Opens the file at the path and makes it ready for commits; the reason when it cannot now.
  std::optional<std::string> Connect(bool at_start);
  void Disconnect();
  /// Whether the file open is still the one at the path (not deleted or replaced).
  bool StillAtPath() const;
  /// Removes the log at the path if it is the one of the file that was open.
  void DropOwnLog();
  std::optional<std::string> Write(const StagedChanges& changes, bool* damaged);
  /// What every save runs, prepared once a connection: the game saves every second.
  struct SaveStatements {
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* upsert = nullptr;
  };
  std::string InUseNotice() const;

  std::filesystem::path path_;
  RowCheck check_;
  sqlite3* db_ = nullptr;      // null while the file cannot be opened
  FileId file_;                // the file db_ has open
  FileId log_;                 // and its log
  SaveStatements statements_;  // prepared at the first save over db_
  int lock_fd_ = -1;
  bool writer_ = true;
  bool whole_ = false;  // the file does not hold the committed state yet: the next write does it
  bool simulate_failure_ = false;
};

}  // namespace outpost::engine
