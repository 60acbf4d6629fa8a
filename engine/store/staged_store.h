// What every store shares: a live view (committed content with staged changes on top) that the
// game reads and writes, and a Save() that hands the staged changes to the backend in one piece.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/save_store.h"

namespace outpost::engine {

struct StoredValue {
  enum class Type { kInt, kFloat };
  Type type = Type::kInt;
  std::int32_t i = 0;
  float f = 0;
  friend bool operator==(const StoredValue&, const StoredValue&) = default;
};

using StoreContent = std::map<std::string, StoredValue, std::less<>>;

/// The staged changes of one save: an optional wipe first, then the keys set since.
struct StagedChanges {
  bool wipe = false;
  StoreContent set;
  bool empty() const { return !wipe && set.empty(); }
};

/// Where a store reports trouble the player should hear of (a save moved aside, a failed write).
using StoreReport = std::function<void(const std::string& message)>;
/// Where a lenient store logs a mistake in the game's code, once each.
using StoreLog = std::function<void(const std::string& line)>;

/// Why a stored value cannot be taken by the game (kept under the other type, or a value no game
/// writes), or nothing when it can. A store treats such a row as missing when it reads the save.
using RowCheck =
    std::function<std::optional<std::string>(std::string_view key, const StoredValue& value)>;

class StagedStore : public SaveStore {
 public:
  explicit StagedStore(StoreReport report = {}) : report_(std::move(report)) {}
  virtual ~StagedStore() = default;

  bool HasKey(std::string_view key) const override;
  std::int32_t GetInt(std::string_view key) const override;
  float GetFloat(std::string_view key) const override;
  void SetInt(std::string_view key, std::int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void DeleteAll() override;
  /// Commits the staged changes; on failure keeps them for the next Save and reports the first
  /// failure of a run of failures once. A key set to the value it already has costs no write, and
  /// a save that changes nothing writes nothing while the backend still holds its content.
  void Save() override;

  /// From now on every write must be to one of these keys, with its type (the texts must outlive
  /// the store). Any other write is a mistake in the game's code: when `strict` it throws a
  /// ProgrammingError, else it is refused and logged once through `log`.
  void RequireKeys(std::span<const SaveKey> keys, bool strict, StoreLog log = {});
  /// Lets every write through again, and forgets the log.
  void ReleaseKeys();

  /// What a restart would read.
  const StoreContent& committed() const { return committed_; }
  const StagedChanges& staged() const { return staged_; }
  bool failing() const { return failing_; }

 protected:
  /// Writes the changes durably, all or nothing. Returns an error text on failure.
  virtual std::optional<std::string> Commit(const StagedChanges& changes) = 0;
  /// Whether the medium certainly still holds committed(), so that a save with no change may skip
  /// Commit. A backend that cannot tell cheaply says no and is committed to every time.
  virtual bool StillHolds() const { return false; }
  void Report(const std::string& message) const {
    if (report_) report_(message);
  }
  /// For backends that read existing content at open.
  StoreContent& mutable_committed() { return committed_; }
  /// For a backend that reported at open that it cannot write yet: the first failing Save of
  /// that outage says nothing more.
  void MarkFailing() { failing_ = true; }

 private:
  const StoredValue* Live(std::string_view key) const;
  /// False when the write is refused.
  bool Allowed(std::string_view key, SaveType type);
  void Stage(std::string_view key, const StoredValue& value);
  /// Empties `content` into the spare nodes.
  void Recycle(StoreContent& content);
  /// Keeps a node taken out of a map for a later Stage, while there is room.
  void Spare(StoreContent::node_type node);
  /// Unstages the keys set to exactly what is committed.
  void DropUnchanged();

  /// More than the game has keys; a store opened on a bigger file drops the rest.
  static constexpr std::size_t kSpareNodes = 128;

  StoreReport report_;
  std::vector<SaveKey> required_;  // by name; empty: every write goes through
  bool strict_ = true;
  StoreLog log_;
  std::set<std::string, std::less<>> logged_;
  StoreContent committed_;
  StagedChanges staged_;
  std::vector<StoreContent::node_type> spare_;
  bool failing_ = false;
};

/// Keeps its committed content in memory: tests and the headless runner. A restart of the game
/// builds a new MemoryStore from the old one's committed content.
class MemoryStore final : public StagedStore {
 public:
  explicit MemoryStore(StoreContent committed = {}, StoreReport report = {});
  /// Makes every later Save fail, as a full disk would.
  void set_fail_writes(bool fail) { fail_writes_ = fail; }

 protected:
  std::optional<std::string> Commit(const StagedChanges& changes) override;
  bool StillHolds() const override { return !fail_writes_; }

 private:
  bool fail_writes_ = false;
};

}  // namespace outpost::engine
